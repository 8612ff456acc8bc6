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
// The file's text for those channels.
QByteArray BackupStatusText(const QList<BackupChannelStatus>& channels);
// Replaces the file whole, so a reader never sees half of it; false when it cannot be written (a
// full disk), the old file then kept and why said in why.
bool WriteBackupStatus(const QString& path, const QList<BackupChannelStatus>& channels, QString* why = nullptr);
// For a disk with no room left for the new file WriteBackupStatus needs: writes the text over the
// old file's own bytes, which takes no new space, padded with empty lines (readers skip them) to
// its length. False, the file as it was, when the text is longer than the file or cannot be
// written; why in why. A reader may meet the file half rewritten, once: the next read is right.
bool RewriteBackupStatusInPlace(const QString& path, const QList<BackupChannelStatus>& channels,
                                QString* why = nullptr);
// Lines that do not have the five fields are skipped; empty when there is no file.
QList<BackupChannelStatus> ReadBackupStatus(const QString& path);
