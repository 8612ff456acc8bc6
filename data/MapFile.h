#pragma once

#include <QString>

namespace tinyxml2 {
class XMLElement;
} // namespace tinyxml2

// Values shared by the e-map's file, labels, scenes and views.

// The last picture id of a new file: the first picture gets 10001, so picture ids never meet
// device ids.
constexpr int kMapFirstGlobalId = 10000;
// Channels of one device stay below this, or a label key would alias another device's label.
constexpr int kMapChannelLimit = 512;

// A label's key within one map: id x 1024 + channel type x 512 + channel. A hot point counts
// with type and channel 0.
constexpr int MapLabelKey(int id, int channelType, int channel)
{
    return id * 1024 + channelType * 512 + channel;
}

// The maps folder: the organisation folder + "/maps/".
QString MapsFolder();

// A number attribute read as the leading integer of its text; 0 when the attribute is missing
// or does not begin with a number.
int MapAttributeInt(const tinyxml2::XMLElement* element, const char* name);

// A picture's "image" is usable only as a bare file name inside the maps folder: not empty, no
// separator, not "." or "..". Anything else would let map.info make the client read other files.
bool IsBareMapImageName(const QString& name);
