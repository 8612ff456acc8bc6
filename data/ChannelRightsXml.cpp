/*
 * Turns a map of channel rights into child elements of a user or role and back, and finds the
 * highest device id used in such keys across a file.
 */
#include "ChannelRightsXml.h"

#include "CountedXmlFile.h"

#include <tinyxml2.h>

namespace {
const char* const kChannel = "chnl";
const char* const kKey = "id";
} // namespace

void WriteChannelRights(tinyxml2::XMLElement* owner, const QMap<QString, QString>& chnl)
{
    for (auto entry = chnl.cbegin(); entry != chnl.cend(); ++entry) {
        tinyxml2::XMLElement* channel = owner->InsertNewChildElement(kChannel);
        channel->SetAttribute(kKey, entry.key().toUtf8().constData());
        channel->SetAttribute("right", entry.value().toUtf8().constData());
    }
}

// Adds to the map without clearing it, so entries already there stay unless the file has the same
// key. When a key occurs twice, the last one wins. The children's element name is not checked.
void ReadChannelRights(const tinyxml2::XMLElement* owner, QMap<QString, QString>& chnl)
{
    for (const tinyxml2::XMLElement* entry = owner ? owner->FirstChildElement() : nullptr; entry;
         entry = entry->NextSiblingElement())
        chnl.insert(AttributeText(entry, kKey), AttributeText(entry, "right"));
}

int HighestChannelRightsDeviceId(const CountedXmlFile& file)
{
    // A key is "<device id>:<channel>".
    return file.HighestLeadingNumber(kChannel, kKey);
}
