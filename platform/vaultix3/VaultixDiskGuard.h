#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// Keeps the recording folder within the plan's rules: recordings older than the days to keep
// are deleted; when the disk's free space falls below the site's limit, the oldest recordings
// make room if the plan allows covering, else recording stops until space comes back. Only the
// program's own recordings (the MP4 files of a day folder named as the program names the files
// it records there) are ever deleted, never a file being written.
//
// Threads: the recorder's.
class VaultixDiskGuard
{
public:
    // Free space of the folder's disk in MiB; -1 when it cannot be told.
    using FreeSpace = std::function<qint64(const QString& folder)>;

    VaultixDiskGuard(QString recordFolder, qint64 limit_mib, FreeSpace freeSpace);

    // Whether a file of that name in that day folder ("yyyyMMdd") is one the program recorded.
    static bool IsOwnRecordingName(const QString& day, const QString& fileName);

    // One round: returns whether recording may go on; journal lines for what was done.
    bool Check(const QDateTime& now, int keep_days, bool cover, const QSet<QString>& openFiles, QStringList* journal);

private:
    // The program's recordings, oldest first.
    QStringList Recordings() const;

    const QString m_strFolder;
    const qint64 m_nLimit_mib;
    const FreeSpace m_freeSpace;
    bool m_bFull = false;
};
