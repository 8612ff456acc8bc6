#pragma once

#include "DEVICEINFO.h"

#include <QString>

#include <vector>

class CDataCenter;

// The device-list exchange file: an XML document with the root "DeviceList" and one "Device"
// element per device, carrying nine fields of its record as attributes; the password is
// enciphered with the user name as suffix under the installation's cipher key. Any thread.

// Writes every device of the store to the path, owner-readable only, through a temporary file
// that replaces an old one only when complete. False when the file could not be written (a full
// disk): the old one is then kept and why is logged.
bool WriteDeviceListFile(CDataCenter* store, const QString& path);

struct DeviceListContents
{
    // The file was read and parsed and its top element is "DeviceList".
    bool valid = false;
    // The devices of the readable elements, in document order, in the root group (OrgID 0).
    std::vector<DEVICEFIELDS> devices;
    // Elements left out because a text or the deciphered password does not fit its field.
    int skipped = 0;
};

// Reads a device-list file. The file itself is never changed.
DeviceListContents ReadDeviceListFile(const QString& path);
