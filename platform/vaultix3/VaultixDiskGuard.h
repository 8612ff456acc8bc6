#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>
#include <optional>

// Keeps the recording folder within the plan's rules: recordings older than the days to keep
// are deleted; when the disk's free space falls below the site's limit, the oldest recordings
// make room if the plan allows covering and deleting them can make it, else recording stops
// until space comes back. Only the program's own recordings (the MP4 files of a day folder named
// as the program names the files it records there) are ever deleted, never a file being written.
// Nothing is deleted for space in vain: a recording with other links, or on another disk, frees
// nothing and is passed over. Some file systems (XFS, btrfs) give a deleted file's space back
// some time after the deletion: what was deleted is counted as free while the guard waits for it,
// up to a bounded time, recording going on and nothing more deleted. When deleting gave no space
// back by then (a program holding the files open, a snapshot, a copy sharing their blocks),
// no more is deleted until the free space comes up again.
//
// The folder is read once, at start, before anything is recorded; each file the program finishes
// joins what was read, in the order it was last written, and recordings put into the folder
// behind the program's back (a day restored) join as the file system tells of them. A check
// therefore costs what it deletes and what came in, not what is kept, and what is kept in memory
// is a name and a size a recording; each check also looks again at a slice of what is kept, in
// turn, so that recordings deleted by hand leave the memory and links made or removed elsewhere
// are seen.
//
// Threads: the recorder's; ReadRecordings runs on any thread.
class VaultixDiskGuard
{
public:
    // The record folder's disk; -1 for a figure that cannot be told.
    struct Space
    {
        qint64 free_bytes = -1; // what the program may write
        qint64 total_bytes = -1;
        // Free with the file system's reserve for the administrator, which no file holds; -1 when
        // it is free_bytes.
        qint64 freeWithReserve_bytes = -1;
    };
    using SpaceReader = std::function<Space(const QString& folder)>;

    struct Recording
    {
        qint64 modified_ms = 0;
        qint64 size_bytes = 0;
        QString path; // "<yyyyMMdd>/<name>", under the record folder
        // Deleting it frees nothing on the record folder's disk: it has other links, or lies on
        // another disk.
        bool freesNothing = false;
    };
    // Oldest first.
    using Recordings = std::deque<Recording>;

    // Recordings looked at again each check.
    static constexpr int kLookAgainPerCheck = 500;
    // How long the space deleting frees is waited for before it is taken as held elsewhere: a
    // btrfs commits what it freed every 30 s by default.
    static constexpr qint64 kSpaceBackWait_ms = 60000;

    VaultixDiskGuard(QString recordFolder, qint64 limit_mib, SpaceReader space,
                     qint64 spaceBackWait_ms = kSpaceBackWait_ms);
    ~VaultixDiskGuard();
    VaultixDiskGuard(const VaultixDiskGuard&) = delete;
    VaultixDiskGuard& operator=(const VaultixDiskGuard&) = delete;

    // Whether a file of that name in that day folder ("yyyyMMdd") is one the program recorded.
    static bool IsOwnRecordingName(const QString& day, const QString& fileName);
    // The program's recordings in the record folder, oldest first. Ends early, with what it has
    // found, once stop is set.
    static Recordings ReadRecordings(const QString& recordFolder, const std::atomic<bool>& stop);

    // Begins hearing of files put into the record folder (and its day folders) behind the
    // program's back; called before the folder is read, so none put there meanwhile is missed.
    void WatchFolder();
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
    // Why the last check stopped recording; empty when it did not.
    QString FullWhy() const { return m_strFullWhy; }
    // Space deleting freed is awaited: the recorder checks again soon, not a check's interval later.
    bool AwaitsSpaceBack() const { return m_spaceBack.has_value(); }

private:
    // Deleting that gave no space back, remembered until the free space comes up by half of what
    // was deleted (what held it let go, or a file system that frees late did), net of what the
    // program wrote meanwhile, or above the limit.
    struct NoSpaceBack
    {
        qint64 free_bytes = 0;
        qint64 written_bytes = 0;
        qint64 deleted_bytes = 0;
    };
    // Deleting whose space has not come back yet; the free space and what the program had
    // written just before it.
    struct SpaceBack
    {
        qint64 free_bytes = 0;
        qint64 written_bytes = 0;
        qint64 deleted_bytes = 0;
        QElapsedTimer since;
    };

    // Why recording must stop, empty once there is room: deletes the oldest recordings as far
    // as that brings the free space above the limit, and nothing when deleting all cannot.
    QString MakeRoom(Space space, const QSet<QString>& openFiles, QStringList* journal);
    QString NoSpaceBackWhy(const Space& space) const;
    // How much of what deleting freed has come back: the free space's rise net of what the
    // program wrote since.
    qint64 CameBack_bytes(const Space& space, qint64 free_bytes, qint64 written_bytes,
                          const QSet<QString>& openFiles) const;
    // While deleting's space is awaited: empty (recording goes on) until it came back or the wait
    // ran out, which is then judged as deleting in vain.
    std::optional<QString> AwaitSpaceBack(const Space& space, const QSet<QString>& openFiles, QStringList* journal);
    // Recordings put into the folder since the last check join those kept.
    void TakeFolderChanges(const QSet<QString>& openFiles, QStringList* journal);
    void WatchDay(const QString& day);
    // The recordings of a day folder not yet known join, those being written excepted.
    void MergeDay(const QString& day, const QSet<QString>& openFiles);
    // Whether a recording of that name and last write is known; one known by its name alone
    // among the newest is taken out so that it joins again with what it is now.
    bool Known(const Recording& recording);
    void Insert(Recording recording);
    // How many recordings from the oldest must be gone through to delete that many bytes,
    // passing over those that free nothing or are being written; 0 when all that may be deleted
    // cannot give them back.
    size_t SpanGivingBack(qint64 bytes, const QSet<QString>& openFiles);
    // Deletes the recordings of that span that free space; the bytes deleted.
    qint64 DeleteSpan(size_t span, const QSet<QString>& openFiles, QStringList* journal);
    // Deletes one recording, which is forgotten whether it goes or not; the bytes that went.
    qint64 DeleteAt(size_t index, const QString& why, QStringList* journal);
    // The next slice of what is kept looked at again, in turn.
    void LookAgain();
    // Whether the recording is still there; its size and what deleting it frees brought up to date.
    bool Refresh(Recording& recording);
    void Forget(size_t index);
    // Adds the recording to the sums of what is kept (sign +1) or takes it out (-1).
    void Count(const Recording& recording, int sign);
    // What the program has written: every file it finished and the size of those it writes.
    qint64 WrittenBytes(const QSet<QString>& openFiles) const;
    qint64 DeletableBytes() const { return m_nRecording_bytes - m_nFreesNothing_bytes; }
    QString FullPath(const Recording& recording) const;

    const QString m_strFolder;
    const qint64 m_nLimit_bytes;
    const SpaceReader m_space;
    bool m_bKnown = false;
    Recordings m_recordings;
    qint64 m_nRecording_bytes = 0;
    int m_nFreesNothing = 0;
    qint64 m_nFreesNothing_bytes = 0;
    qint64 m_nFinished_bytes = 0;
    size_t m_nLookAgainFrom = 0;
    quint64 m_nFolderDevice = 0;
    std::optional<NoSpaceBack> m_noSpaceBack;
    std::optional<SpaceBack> m_spaceBack;
    const qint64 m_nSpaceBackWait_ms;
    bool m_bFull = false;
    QString m_strFullWhy;
    // inotify: the record folder's and each day folder's watch.
    int m_nWatchFd = -1;
    int m_nRootWatch = -1;
    QHash<int, QString> m_dayOfWatch;
};
