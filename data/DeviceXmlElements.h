#pragma once

#include "DEVICEINFO.h"
#include "ORGINFO.h"
#include "StoreRecords.h"

namespace tinyxml2 {
class XMLElement;
}

// The "Device", "Org" and "Video" elements of data.xml. Readers return 0, or -401 when a
// required attribute is missing; writers set the attributes in the file's order, rewriting
// existing ones in place.

// Fills what was read before a missing required attribute, so an iteration can still hand the
// partial record on.
int ReadDeviceElement(const tinyxml2::XMLElement* element, DEVICEINFO& device);
void WriteDeviceElement(tinyxml2::XMLElement* element, const DEVICEINFO& device);
// What the lookups compare, read in one pass over the element's attributes; much cheaper than a
// full read, which also deciphers the password. Lookups skip elements that are not complete
// (a required attribute missing). The texts point into the element.
struct DeviceElementKeys
{
    bool complete = false;
    int ID = 0;
    int bIp = 0;
    int Port = 0;
    int OrgID = 0;
    const char* Adress = "";
    const char* MAC = "";
};
DeviceElementKeys ReadDeviceElementKeys(const tinyxml2::XMLElement* element);
// A password written plain (by hand, or before passwords were enciphered) is enciphered in place;
// true when the element changed.
bool EncipherPlainPassword(tinyxml2::XMLElement* element);

int ReadOrgElement(const tinyxml2::XMLElement* element, ORGINFO& org);
void WriteOrgElement(tinyxml2::XMLElement* element, const ORGINFO& org);

int ReadVideoElement(const tinyxml2::XMLElement* element, ORGCHANNELINFO& video);
void WriteVideoElement(tinyxml2::XMLElement* element, const ORGCHANNELINFO& video);

// Element and attribute names of data.xml.
namespace DataXml {
inline constexpr char kGlobalId[] = "GlobalID";
inline constexpr char kOrgInfo[] = "OrgInfo";
inline constexpr char kOrg[] = "Org";
inline constexpr char kDeviceInfo[] = "DeviceInfo";
inline constexpr char kDevice[] = "Device";
inline constexpr char kVideoChannelInfo[] = "VideoChannelInfo";
inline constexpr char kVideo[] = "Video";
inline constexpr char kId[] = "ID";
} // namespace DataXml
