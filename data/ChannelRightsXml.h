#pragma once

#include <QMap>
#include <QString>

class CountedXmlFile;
namespace tinyxml2 {
class XMLElement;
}

// The channel rights of a user or role as its "chnl" children: "id" the channel key, "right"
// the mask text, in key order.
void WriteChannelRights(tinyxml2::XMLElement* owner, const QMap<QString, QString>& chnl);
// Every child element of the owner (none when the owner is null) as id -> right.
void ReadChannelRights(const tinyxml2::XMLElement* owner, QMap<QString, QString>& chnl);
// The highest device id in the channel keys of every user or role of the file; 0 when none.
int HighestChannelRightsDeviceId(const CountedXmlFile& file);
