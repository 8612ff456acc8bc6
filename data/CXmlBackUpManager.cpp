/*
 * Turns the record plan's XML file into two in-memory lists plus a few general values, and writes
 * them back. Load must succeed in taking a path before Save can work, since Save has no path of
 * its own. In between, callers edit the lists through the add, remove and clear methods, and
 * nothing reaches the disk until Save.
 */
#include "CXmlBackUpManager.h"

#include "FixedText.h"
#include "XmlFile.h"
#include "XmlValues.h"

#include <tinyxml2.h>

#include <algorithm>

namespace {

int DecimalAttribute(const tinyxml2::XMLElement* element, const char* name)
{
    return ParseXmlDecimal(element->Attribute(name));
}

} // namespace

int CXmlBackUpManager::Load(const QString& path)
{
    // Returns before anything is cleared, so an empty path leaves the plan held so far and its
    // path as they were.
    if (path.isEmpty())
        return kNoPath;
    // Only the lists are emptied. The general values keep their earlier contents when the file
    // can't be read or has no Maininfo element.
    ClearChannels();
    ClearDisks();
    m_strPath = path;

    tinyxml2::XMLDocument document;
    if (!ReadXmlFile(document, path))
        return kFileError;
    const tinyxml2::XMLElement* root = document.FirstChildElement("BackupManager");
    if (!root)
        return kNoRoot;

    if (const tinyxml2::XMLElement* main = root->FirstChildElement("Maininfo")) {
        PacketTime = DecimalAttribute(main, "PacketTime");
        Reservetime = DecimalAttribute(main, "Reservetime");
        Linkpackettime = DecimalAttribute(main, "Linkpackettime");
        // Any non-zero number counts as true, and Save writes it back as 1.
        Cover = DecimalAttribute(main, "Cover") != 0;
        if (const char* name = main->Attribute("Name"))
            Name = name;
        for (const tinyxml2::XMLElement* disk = main->FirstChildElement("Disk"); disk;
             disk = disk->NextSiblingElement("Disk"))
            AddDisk(DecimalAttribute(disk, "Diskid"));
    }

    // A file without ChannelS is accepted as a plan with no channels, which is what Save writes
    // for an empty list.
    const tinyxml2::XMLElement* channels = root->FirstChildElement("ChannelS");
    for (const tinyxml2::XMLElement* channel = channels ? channels->FirstChildElement("Channel") : nullptr; channel;
         channel = channel->NextSiblingElement("Channel")) {
        const char* name = channel->Attribute("Name");
        // Stops at the first nameless channel but keeps what was read before it: if the third of
        // five has no name, two channels, the disks and the general values remain despite the
        // error code.
        if (!name)
            return kChannelWithoutName;
        AddChannel(DecimalAttribute(channel, "DevID"), DecimalAttribute(channel, "ChannelNo"), name,
                   DecimalAttribute(channel, "channeltype"));
    }
    return 0;
}

int CXmlBackUpManager::Save() const
{
    if (m_strPath.isEmpty())
        return kNoPath;
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* root = StartXmlDocument(document, "BackupManager");

    tinyxml2::XMLElement* main = root->InsertNewChildElement("Maininfo");
    main->SetAttribute("Name", Name.constData());
    main->SetAttribute("PacketTime", PacketTime);
    main->SetAttribute("Cover", Cover ? 1 : 0);
    main->SetAttribute("Reservetime", Reservetime);
    main->SetAttribute("Linkpackettime", Linkpackettime);
    for (const auto& disk : m_disks)
        main->InsertNewChildElement("Disk")->SetAttribute("Diskid", disk->Diskid);

    if (!m_channels.IsEmpty()) {
        tinyxml2::XMLElement* channels = root->InsertNewChildElement("ChannelS");
        for (const auto& channel : m_channels) {
            tinyxml2::XMLElement* element = channels->InsertNewChildElement("Channel");
            element->SetAttribute("DevID", channel->DevID);
            element->SetAttribute("ChannelNo", channel->ChannelNo);
            element->SetAttribute("Name", FixedText(channel->name).constData());
            element->SetAttribute("channeltype", channel->channeltype);
        }
    }
    return WriteXmlFile(document, m_strPath) ? 0 : kFileError;
}

CXmlBackupChannel* CXmlBackUpManager::AddChannel(int devId, int channelNo, const char* name, int channeltype)
{
    auto channel = std::make_unique<CXmlBackupChannel>();
    channel->DevID = devId;
    channel->ChannelNo = channelNo;
    CopyFixedText(channel->name, name);
    channel->channeltype = channeltype;
    // The list takes ownership, so the returned pointer must not be used after ClearChannels or
    // another Load.
    return m_channels.Append(std::move(channel));
}

bool CXmlBackUpManager::HasChannel(int devId, int channelNo) const
{
    return m_channels.Find([&](const CXmlBackupChannel& c) { return c.DevID == devId && c.ChannelNo == channelNo; });
}

CXmlBackupDisk* CXmlBackUpManager::AddDisk(int diskId)
{
    auto disk = std::make_unique<CXmlBackupDisk>();
    disk->Diskid = diskId;
    return m_disks.Append(std::move(disk));
}

// AddDisk doesn't check for duplicates and this removes one match per call: with 3, 5, 3, removing
// 3 leaves 5, 3 and HasDisk(3) still holds.
void CXmlBackUpManager::RemoveDisk(int diskId)
{
    m_disks.RemoveFirst([diskId](const CXmlBackupDisk& disk) { return disk.Diskid == diskId; });
}

bool CXmlBackUpManager::HasDisk(int diskId) const
{
    return m_disks.Find([diskId](const CXmlBackupDisk& disk) { return disk.Diskid == diskId; });
}

int CXmlBackUpManager::HighestDeviceId() const
{
    // Starting at 0 makes it the lower bound: ids 3, 12, 7 give 12, while -4 and -2 give 0.
    int highest = 0;
    for (const auto& channel : m_channels)
        highest = std::max(highest, channel->DevID);
    return highest;
}
