#pragma once

#include "CXmlBackupChannel.h"
#include "CXmlBackupDisk.h"
#include "CursorList.h"

#include <QByteArray>
#include <QString>

// backup.xml: the channels of the record plan, its general values and its disk list. Held in
// memory between a load and the saves of the record-plan page, which saves to the path of the
// last load.
class CXmlBackUpManager
{
public:
    static constexpr int kNoPath = -101;
    static constexpr int kFileError = -102;
    static constexpr int kNoRoot = -201;
    static constexpr int kChannelWithoutName = -202;

    // Clears both lists and remembers the path, even when the file then cannot be read.
    int Load(const QString& path);
    int Save() const;

    void ClearChannels() { m_channels.Clear(); }
    // The name is cut to 35 bytes.
    CXmlBackupChannel* AddChannel(int devId, int channelNo, const char* name, int channeltype);
    CXmlBackupChannel* GetFirstChannel() { return m_channels.First(); }
    CXmlBackupChannel* GetNextChannel() { return m_channels.Next(); }
    bool HasChannel(int devId, int channelNo) const;
    // The highest device id of the plan's channels; 0 when none is above 0.
    int HighestDeviceId() const;

    void ClearDisks() { m_disks.Clear(); }
    CXmlBackupDisk* AddDisk(int diskId);
    void RemoveDisk(int diskId);
    bool HasDisk(int diskId) const;
    CXmlBackupDisk* GetFirstDisk() { return m_disks.First(); }
    CXmlBackupDisk* GetNextDisk() { return m_disks.Next(); }

    // The plan's general values, carried from file to file.
    int PacketTime = 15;
    bool Cover = false;
    int Linkpackettime = 1;
    int Reservetime = 5;
    QByteArray Name;

private:
    CursorList<CXmlBackupChannel> m_channels;
    CursorList<CXmlBackupDisk> m_disks;
    QString m_strPath;
};
