#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>

// Keeps the recording folder within the plan's rules: recordings older than the days to keep
// are deleted; when the disk's free space falls below the site's limit, the oldest recordings
// make room if the plan allows covering and deleting them can make it, else recording stops
// until space comes back. Only the program's own recordings (the MP4 files of a day folder named
// as the program names the files it records there) are ever deleted, never a file being written.
//
// The folder is read once, at start, before anything is recorded; each file the program finishes
// joins what was read, in the order it was last written. A check therefore costs what it
// deletes, not what is kept, and what is kept in memory is a name and a size a recording.
//
// Threads: the recorder's; ReadRecordings runs on any thread.
class VaultixDiskGuard
{
public:
    // The record folder's disk; -1 for a figure that cannot be told.
    struct Space
    {
        qint64 free_bytes = -1;
        qint64 total_bytes = -1;
    };
    using SpaceReader = std::function<Space(const QString& folder)>;

    struct Recording
    {
        qint64 modified_ms = 0;
        qint64 size_bytes = 0;
        QString path; // "<yyyyMMdd>/<name>", under the record folder
    };
    // Oldest first.
    using Recordings = std::deque<Recording>;

    VaultixDiskGuard(QString recordFolder, qint64 limit_mib, SpaceReader space);

    // Whether a file of that name in that day folder ("yyyyMMdd") is one the program recorded.
    static bool IsOwnRecordingName(const QString& day, const QString& fileName);
    // The program's recordings in the record folder, oldest first. Ends early, with what it has
    // found, once stop is set.
    static Recordings ReadRecordings(const QString& recordFolder, const std::atomic<bool>& stop);

    // What ReadRecordings found at start, before anything was recorded; checks before it judge
    // nothing.
    void SetRecordings(Recordings recordings);
    bool KnowsRecordings() const { return m_bKnown; }
    // A recording the program has finished (whole or in part) joins the others.
    void AddRecording(const QString& path);
    int RecordingCount() const { return int(m_recordings.size()); }
    qint64 RecordingBytes() const { return m_nRecording_bytes; }

    // One round: returns whether recording may go on; journal lines for what was done.
    bool Check(const QDateTime& now, int keep_days, bool cover, const QSet<QString>& openFiles, QStringList* journal);

private:
    // Why recording must stop, empty once there is room: deletes the oldest recordings as far
    // as that brings the free space above the limit, and nothing when deleting all cannot.
    QString MakeRoom(Space space, const QSet<QString>& openFiles, QStringList* journal);
    // How many of the oldest recordings, still there and not being written, together hold that
    // many bytes; 0 when all of them do not.
    int OldestGivingBack(qint64 bytes, const QSet<QString>& openFiles);
    // Deletes the oldest recording (one being written is only forgotten: it comes back when it
    // is finished); the bytes that gave back.
    qint64 DeleteOldest(const QString& why, const QSet<QString>& openFiles, QStringList* journal);
    QString FullPath(const Recording& recording) const;

    const QString m_strFolder;
    const qint64 m_nLimit_bytes;
    const SpaceReader m_space;
    bool m_bKnown = false;
    Recordings m_recordings;
    qint64 m_nRecording_bytes = 0;
    bool m_bFull = false;
};
