#pragma once

#include <QList>
#include <QString>

// What the backup program is doing with each channel of the record plan, as it writes it into
// "Vaultix3.status" in the record folder and the record plan page shows it. One line a
// channel, fields separated by tabs: device id, channel (from 0), label, state, file.
struct BackupChannelStatus
{
    int devId = 0;
    int channel = 0;
    QString label; // "<device name>:<channel + 1>"
    QString state; // one of the kBackupState... words
    QString file;  // the file being written, empty when none

    bool operator==(const BackupChannelStatus& other) const
    {
        return devId == other.devId && channel == other.channel && label == other.label && state == other.state &&
               file == other.file;
    }
};

inline constexpr char kBackupStateRecording[] = "recording";
inline constexpr char kBackupStateConnecting[] = "connecting";
inline constexpr char kBackupStateLost[] = "lost";
inline constexpr char kBackupStateIdle[] = "idle";   // outside its periods
inline constexpr char kBackupStateArmed[] = "armed"; // waiting for an alarm or motion
inline constexpr char kBackupStatePaused[] = "paused";
inline constexpr char kBackupStateDiskFull[] = "diskfull";
inline constexpr char kBackupStateNoDevice[] = "nodevice"; // not in the device list, or no library

QString BackupStatusFilePath(const QString& recordFolder);
// Replaces the file whole, so a reader never sees half of it; false when it cannot be written.
bool WriteBackupStatus(const QString& path, const QList<BackupChannelStatus>& channels);
// Lines that do not have the five fields are skipped; empty when there is no file.
QList<BackupChannelStatus> ReadBackupStatus(const QString& path);
