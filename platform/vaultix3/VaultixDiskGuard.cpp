/*
 * Holds the free space of the record folder's disk above a limit by deleting the program's oldest
 * recordings, and deletes those past their keeping time. ReadRecordings gathers the list and
 * SetRecordings installs it; until then Check deletes nothing. Afterwards the list follows
 * finished files through AddRecording and foreign changes through inotify, and Check works from
 * it. The list stays sorted oldest first and its byte totals change with it, since searching,
 * deleting and the messages rest on both. Space that does not return after a deletion is awaited
 * for a while before recording is stopped.
 */
#include "VaultixDiskGuard.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

constexpr qint64 kBytesPerMiB = qint64(1) << 20;

struct FileState
{
    qint64 modified_ms = 0;
    qint64 size_bytes = 0;
    bool freesNothing = false;
};

// The file's last write and size, without the conversions of QFileInfo's times: the start reads
// every recording kept. A link is no recording of the program's, and deleting a file with other
// links, or on another disk than the record folder, frees nothing there.
bool StatRecording(const QString& path, quint64 folderDevice, FileState* state)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    state->modified_ms = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    state->size_bytes = qint64(status.st_size);
    // A plain file has one link, its own name; a second link keeps the blocks in use after this
    // name is gone.
    state->freesNothing = status.st_nlink > 1 || quint64(status.st_dev) != folderDevice;
    return true;
}

quint64 DeviceOf(const QString& folder)
{
    struct stat status = {};
    // A folder that cannot be read gives 0, and files whose device number differs from that count
    // as freeing nothing.
    return ::stat(QFile::encodeName(folder).constData(), &status) == 0 ? quint64(status.st_dev) : 0;
}

bool OlderFirst(const VaultixDiskGuard::Recording& a, const VaultixDiskGuard::Recording& b)
{
    // The path breaks ties between files written in the same millisecond, so each recording has
    // one exact place that a binary search can find.
    return a.modified_ms != b.modified_ms ? a.modified_ms < b.modified_ms : a.path < b.path;
}

bool IsDayFolderName(const QString& name)
{
    // Eight digits are enough; whether they form a real date is not checked.
    static const QRegularExpression kDayFolder(QStringLiteral("^\\d{8}$"));
    return kDayFolder.match(name).hasMatch();
}

QStringList DayFolders(const QString& recordFolder)
{
    QStringList days = QDir(recordFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    days.erase(std::remove_if(days.begin(), days.end(), [](const QString& day) { return !IsDayFolderName(day); }),
               days.end());
    return days;
}

// A recording found again by its name is looked for among this many of the newest: a file being
// written that was found in a new day folder is known there by its name, with the size it had.
constexpr size_t kNewestByName = 64;

// What a file's closing, or its coming into a folder, tells; and the folder's own going.
constexpr uint32_t kDayEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR;
// A day folder may be made here or moved in, and both must be heard of. The two self events tell
// that the watched folder itself is gone from its place, and IN_ONLYDIR makes the watch fail on
// anything but a directory.
constexpr uint32_t kRootEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

// The folder is made absolute and cleaned once, because paths built from it are later compared as
// plain strings with those of open and finished files.
VaultixDiskGuard::VaultixDiskGuard(QString recordFolder, qint64 limit_mib, SpaceReader space,
                                   qint64 spaceBackWait_ms)
    : m_strFolder(QDir::cleanPath(QDir(recordFolder).absolutePath()))
    , m_nLimit_bytes(limit_mib * kBytesPerMiB)
    , m_space(std::move(space))
    , m_nSpaceBackWait_ms(spaceBackWait_ms)
{
}

VaultixDiskGuard::~VaultixDiskGuard()
{
    // Closing the descriptor ends its watches as well.
    if (m_nWatchFd >= 0)
        ::close(m_nWatchFd);
}

bool VaultixDiskGuard::IsOwnRecordingName(const QString& day, const QString& fileName)
{
    // <fac>_<device>_<channel + 1>_<day>_<hhmmss>[_<n>].mp4, the day being its folder's: the
    // name a device session gives a file it starts in that folder.
    static const QRegularExpression kOwnName(QStringLiteral("^\\d{2,}_.+_\\d+_(\\d{8})_\\d{6}(_\\d+)?\\.mp4$"));
    // The device part may hold underscores itself; the anchored end still finds the right day. A
    // recording copied into another day's folder does not match and is left alone.
    const QRegularExpressionMatch match = kOwnName.match(fileName);
    return match.hasMatch() && match.captured(1) == day;
}

// Works from its arguments alone, without the guard's state, so the long first reading needs no
// part of a guard in use. Setting stop ends it early with a list that is sorted but incomplete;
// the caller has to look at stop to tell the difference.
VaultixDiskGuard::Recordings VaultixDiskGuard::ReadRecordings(const QString& recordFolder,
                                                              const std::atomic<bool>& stop)
{
    Recordings recordings;
    const QDir root(recordFolder);
    const quint64 device = DeviceOf(recordFolder);
    for (const QString& day : DayFolders(recordFolder)) {
        QDirIterator files(root.filePath(day), {QStringLiteral("*.mp4")}, QDir::Files);
        while (files.hasNext() && !stop.load()) {
            const QString path = files.next();
            const QString name = files.fileName();
            FileState state;
            // Whatever else lies there (an operator's export, a copy) is not the program's to delete.
            if (IsOwnRecordingName(day, name) && StatRecording(path, device, &state))
                recordings.push_back(
                    {state.modified_ms, state.size_bytes, day + QLatin1Char('/') + name, state.freesNothing});
        }
    }
    std::sort(recordings.begin(), recordings.end(), OlderFirst);
    return recordings;
}

void VaultixDiskGuard::SetRecordings(Recordings recordings)
{
    // The list must arrive sorted as ReadRecordings leaves it: nothing sorts it here, and Known
    // and Insert search it by halves. The totals are counted from nothing, so a second list
    // replaces the first cleanly.
    m_recordings = std::move(recordings);
    m_nRecording_bytes = 0;
    m_nFreesNothing = 0;
    m_nFreesNothing_bytes = 0;
    for (const Recording& recording : m_recordings)
        Count(recording, +1);
    m_nFolderDevice = DeviceOf(m_strFolder);
    m_bKnown = true;
}

void VaultixDiskGuard::AddRecording(const QString& path)
{
    const QFileInfo file(path);
    const QString day = file.dir().dirName();
    FileState state;
    // The file must lie directly in a day folder of this record folder; a matching name elsewhere
    // is not taken.
    if (!IsOwnRecordingName(day, file.fileName()) ||
        QDir::cleanPath(file.absolutePath()) != m_strFolder + QLatin1Char('/') + day ||
        !StatRecording(path, m_nFolderDevice, &state))
        return;
    // Counted even when the watch reported the file first, since this sum is about what the
    // program wrote. A file that leaves the open ones goes on counting here, so WrittenBytes does
    // not drop when it is finished.
    m_nFinished_bytes += state.size_bytes;
    Recording recording{state.modified_ms, state.size_bytes, day + QLatin1Char('/') + file.fileName(),
                        state.freesNothing};
    // The folder's watch may have told of it first.
    if (!Known(recording))
        Insert(std::move(recording));
}

// Answers whether the recording is listed with this time and path. If its path is listed with
// another time, that older entry is taken out and the answer is false, so the caller's Insert puts
// it in the right place. The list can therefore change here, and indexes held across the call may
// be wrong.
bool VaultixDiskGuard::Known(const Recording& recording)
{
    const auto at = std::lower_bound(m_recordings.begin(), m_recordings.end(), recording, OlderFirst);
    if (at != m_recordings.end() && at->modified_ms == recording.modified_ms && at->path == recording.path)
        return true;
    // With 1000 recordings this looks at indexes 936 to 999; with fewer than 64 it looks at the
    // whole list.
    for (size_t index = m_recordings.size() > kNewestByName ? m_recordings.size() - kNewestByName : 0;
         index < m_recordings.size(); ++index) {
        if (m_recordings[index].path == recording.path) {
            Forget(index);
            break;
        }
    }
    return false;
}

// Callers ask Known first; a recording inserted twice would also be counted twice in the totals.
void VaultixDiskGuard::Insert(Recording recording)
{
    // Counted before the move below empties it.
    Count(recording, +1);
    // Files are finished about in the order they were last written: the place is mostly at the end.
    const auto place = std::upper_bound(m_recordings.begin(), m_recordings.end(), recording, OlderFirst);
    m_recordings.insert(place, std::move(recording));
}

void VaultixDiskGuard::WatchFolder()
{
    // The descriptor is kept when the folder vanishes, so a later call only adds watches to it.
    if (m_nWatchFd < 0)
        m_nWatchFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_nWatchFd < 0)
        return; // found again only as the program's own files finish
    // A failed watch leaves a negative number, which makes TakeFolderChanges try again at later
    // checks once the folder is there.
    m_nRootWatch = ::inotify_add_watch(m_nWatchFd, QFile::encodeName(m_strFolder).constData(), kRootEvents);
    if (m_nRootWatch < 0)
        return;
    for (const QString& day : DayFolders(m_strFolder))
        WatchDay(day);
}

void VaultixDiskGuard::WatchDay(const QString& day)
{
    // Watching a folder again gives the same descriptor while it is still watched, so repeated
    // calls for one day leave a single entry. A folder already gone gives a negative number and is
    // left out.
    const int watch = ::inotify_add_watch(
        m_nWatchFd, QFile::encodeName(m_strFolder + QLatin1Char('/') + day).constData(), kDayEvents);
    if (watch >= 0)
        m_dayOfWatch.insert(watch, day);
}

void VaultixDiskGuard::MergeDay(const QString& day, const QSet<QString>& openFiles)
{
    QDirIterator files(m_strFolder + QLatin1Char('/') + day, {QStringLiteral("*.mp4")}, QDir::Files);
    while (files.hasNext()) {
        const QString path = files.next();
        FileState state;
        // A file still being written is left out, as its size and time would be outdated at once.
        // openFiles must hold full paths written the way this folder's are, or the comparison
        // misses them.
        if (!IsOwnRecordingName(day, files.fileName()) || openFiles.contains(path) ||
            !StatRecording(path, m_nFolderDevice, &state))
            continue;
        Recording recording{state.modified_ms, state.size_bytes, day + QLatin1Char('/') + files.fileName(),
                            state.freesNothing};
        if (!Known(recording))
            Insert(std::move(recording));
    }
}

// Drains what inotify has queued and brings the list up to date. Events for files are handled at
// once, while new day folders are gathered first and read after the queue is empty. Without a
// descriptor nothing is followed here, and the list grows through AddRecording alone.
void VaultixDiskGuard::TakeFolderChanges(const QSet<QString>& openFiles, QStringList* journal)
{
    if (m_nWatchFd < 0)
        return;
    // Remembered for the journal line at the end, which tells the net growth of the list.
    const int countBefore = RecordingCount();
    const qint64 bytesBefore = RecordingBytes();
    QSet<QString> newDays;
    bool overflowed = false;
    if (m_nRootWatch < 0 && QFileInfo(m_strFolder).isDir()) {
        // The folder went and came back: whatever it holds now is new.
        WatchFolder();
        newDays = QSet<QString>(m_dayOfWatch.cbegin(), m_dayOfWatch.cend());
    }
    // Events are read in place as structs, which needs their alignment. They vary in length with
    // the name, so one read can bring many.
    alignas(struct inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t length = ::read(m_nWatchFd, buffer, sizeof buffer);
        // The descriptor does not block: an empty queue ends the loop with an error result instead
        // of waiting.
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + offset);
            // Moved on before the event is handled, so each continue below goes to the next event.
            // The name's field may be padded with zeros, and decoding stops at the first.
            offset += ssize_t(sizeof(struct inotify_event) + event->len);
            const QString name = event->len > 0 ? QFile::decodeName(event->name) : QString();
            // Tested first because an overflow event carries the watch number -1, which equals
            // m_nRootWatch while the root is not watched.
            if (event->mask & IN_Q_OVERFLOW) {
                overflowed = true;
            } else if (event->wd == m_nRootWatch) {
                // A watch follows a moved folder to its new place, so it is removed and not left
                // to report changes from there. The -1 lets a later check watch whatever then
                // stands at the path.
                if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                    ::inotify_rm_watch(m_nWatchFd, m_nRootWatch);
                    m_nRootWatch = -1;
                } else if ((event->mask & IN_ISDIR) && IsDayFolderName(name)) {
                    newDays.insert(name);
                }
            } else if (const auto day = m_dayOfWatch.constFind(event->wd); day != m_dayOfWatch.cend()) {
                // The kernel has dropped this watch, as it does when the folder is deleted; its
                // number must no longer lead to the day.
                if (event->mask & IN_IGNORED) {
                    m_dayOfWatch.erase(day);
                    continue;
                }
                const QString path = m_strFolder + QLatin1Char('/') + *day + QLatin1Char('/') + name;
                FileState state;
                // By the time the event is read the file may be gone again, in which case
                // StatRecording fails and it is passed over.
                if ((event->mask & IN_ISDIR) || !IsOwnRecordingName(*day, name) || openFiles.contains(path) ||
                    !StatRecording(path, m_nFolderDevice, &state))
                    continue;
                Recording recording{state.modified_ms, state.size_bytes, *day + QLatin1Char('/') + name,
                                    state.freesNothing};
                if (!Known(recording))
                    Insert(std::move(recording));
            }
        }
    }
    if (overflowed) {
        // More came than the kernel kept word of: every day folder is read again, once.
        journal->append(QStringLiteral("the record folder changed faster than it could be followed; "
                                       "its day folders are read again"));
        // Watched days and those on disk are both taken, since the lost events may have been about
        // folders not yet watched.
        newDays = QSet<QString>(m_dayOfWatch.cbegin(), m_dayOfWatch.cend());
        for (const QString& day : DayFolders(m_strFolder))
            newDays.insert(day);
    }
    for (const QString& day : std::as_const(newDays)) {
        // Watched first, so that what comes into it while it is read is heard of.
        WatchDay(day);
        // A file seen both here and by the new watch is entered once, since Known recognises it
        // the second time.
        MergeDay(day, openFiles);
    }
    // The program's own files are mostly known already when their closing is heard of.
    if (RecordingCount() > countBefore)
        journal->append(QStringLiteral("recordings %1 found in the folder join those kept (%2 MiB)")
                            .arg(RecordingCount() - countBefore)
                            .arg((RecordingBytes() - bytesBefore) / kBytesPerMiB));
}

QString VaultixDiskGuard::FullPath(const Recording& recording) const
{
    return m_strFolder + QLatin1Char('/') + recording.path;
}

void VaultixDiskGuard::Count(const Recording& recording, int sign)
{
    // The one place where the totals change after they are set to zero. With sign -1 the recording
    // must still hold the size and flag it was counted with, or the totals drift.
    m_nRecording_bytes += sign * recording.size_bytes;
    if (recording.freesNothing) {
        m_nFreesNothing += sign;
        m_nFreesNothing_bytes += sign * recording.size_bytes;
    }
}

void VaultixDiskGuard::Forget(size_t index)
{
    Count(m_recordings[index], -1);
    // Later entries move down by one, so a caller walking the list looks at the same index again.
    m_recordings.erase(m_recordings.begin() + qsizetype(index));
}

// Takes the file's present size and link state into the entry and the totals. The old values are
// counted out before they are overwritten. The time of writing is left as it was, because changing
// it in place would break the sort order. On false nothing has changed, and the caller has to take
// the entry out.
bool VaultixDiskGuard::Refresh(Recording& recording)
{
    FileState state;
    if (!StatRecording(FullPath(recording), m_nFolderDevice, &state))
        return false;
    Count(recording, -1);
    recording.size_bytes = state.size_bytes;
    recording.freesNothing = state.freesNothing;
    Count(recording, +1);
    return true;
}

// Looks at one slice of the list per check, starting where the last ended and wrapping at the end,
// so files deleted or linked by hand are noticed without reading the whole list each time.
void VaultixDiskGuard::LookAgain()
{
    if (m_nLookAgainFrom >= m_recordings.size())
        m_nLookAgainFrom = 0;
    const size_t end = std::min(m_recordings.size(), m_nLookAgainFrom + kLookAgainPerCheck);
    // Those gone are taken out of the slice together, so the rest moves once.
    size_t kept = m_nLookAgainFrom;
    // Starting at 4 with a slice of three and entry 5 gone, entry 6 moves to 5, position 6 is
    // erased, and the next check starts at 6, which was 7 before.
    for (size_t index = m_nLookAgainFrom; index < end; ++index) {
        Recording& recording = m_recordings[index];
        if (Refresh(recording)) {
            if (kept != index)
                m_recordings[kept] = std::move(recording);
            ++kept;
            continue;
        }
        // Only counted out here; the erase after the loop removes the leftover places.
        Count(recording, -1);
    }
    m_recordings.erase(m_recordings.begin() + qsizetype(kept), m_recordings.begin() + qsizetype(end));
    m_nLookAgainFrom = kept;
}

qint64 VaultixDiskGuard::DeleteAt(size_t index, const QString& why, QStringList* journal)
{
    // Path and size are copied because Forget destroys the entry. The entry goes whether or not
    // the file can be deleted, so a file that refuses is not tried again and again. The result is
    // the size deleted, or 0.
    const QString path = FullPath(m_recordings[index]);
    const qint64 size_bytes = m_recordings[index].size_bytes;
    Forget(index);
    if (!QFile::remove(path)) {
        // One deleted by hand is simply gone; one that stays is no longer counted on.
        if (QFileInfo::exists(path))
            journal->append(QStringLiteral("cannot delete %1").arg(path));
        return 0;
    }
    journal->append(QStringLiteral("deleted %1 (%2)").arg(path, why));
    QDir().rmdir(QFileInfo(path).absolutePath()); // only when its day is empty
    return size_bytes;
}

// Finds how far from the oldest the list must be deleted to give back at least this many bytes.
// The result is the index after the last one needed, and 0 means it cannot be done. With three
// deletable files of 100 and 250 wanted, it is 3.
size_t VaultixDiskGuard::SpanGivingBack(qint64 bytes, const QSet<QString>& openFiles)
{
    // Each looked at before any is deleted: one deleted by hand gives nothing back and is
    // forgotten; one that frees nothing, or is still named as being written (its file was just
    // finished), is passed over and kept.
    qint64 planned_bytes = 0;
    size_t index = 0;
    while (planned_bytes < bytes && index < m_recordings.size()) {
        // Asked in each round, as entries refreshed or forgotten below can lower it; there is no
        // use in walking on once the rest cannot suffice.
        if (DeletableBytes() < bytes)
            return 0;
        Recording& recording = m_recordings[index];
        if (recording.freesNothing || openFiles.contains(FullPath(recording))) {
            ++index;
            continue;
        }
        if (!Refresh(recording)) {
            Forget(index);
            continue;
        }
        // Refresh may just have found a second link, so the flag is asked again.
        if (!recording.freesNothing)
            planned_bytes += recording.size_bytes;
        ++index;
    }
    return planned_bytes < bytes ? 0 : index;
}

// Deletes within the first span entries and passes over those the planning passed over. With three
// entries, the middle one open, the first goes and span becomes 2, the open one is stepped over,
// the last goes and span becomes 1, which ends the loop.
qint64 VaultixDiskGuard::DeleteSpan(size_t span, const QSet<QString>& openFiles, QStringList* journal)
{
    const QString why = QStringLiteral("disk full");
    qint64 deleted_bytes = 0;
    for (size_t index = 0; index < span;) {
        const Recording& recording = m_recordings[index];
        if (recording.freesNothing || openFiles.contains(FullPath(recording))) {
            ++index;
            continue;
        }
        deleted_bytes += DeleteAt(index, why, journal);
        --span;
    }
    return deleted_bytes;
}

qint64 VaultixDiskGuard::WrittenBytes(const QSet<QString>& openFiles) const
{
    // Finished files and the present size of open ones together tell how much the program has
    // written; two readings are subtracted to get what was written between them. An open file that
    // cannot be read adds nothing.
    qint64 written_bytes = m_nFinished_bytes;
    for (const QString& path : openFiles) {
        struct stat status = {};
        if (::lstat(QFile::encodeName(path).constData(), &status) == 0)
            written_bytes += qint64(status.st_size);
    }
    return written_bytes;
}

// Needs m_noSpaceBack to be set, as its deleted size goes into the text.
QString VaultixDiskGuard::NoSpaceBackWhy(const Space& space) const
{
    return QStringLiteral("%1 MiB free, not above the %2 MiB limit, and deleting recordings gives no space back "
                          "(%3 MiB deleted, not given back within %4 s: something still holds them, such as a "
                          "program that has them open, a snapshot or a copy sharing their blocks); no more go "
                          "until the free space comes up")
        .arg(space.free_bytes / kBytesPerMiB)
        .arg(m_nLimit_bytes / kBytesPerMiB)
        .arg(m_noSpaceBack->deleted_bytes / kBytesPerMiB)
        .arg(m_nSpaceBackWait_ms / 1000);
}

qint64 VaultixDiskGuard::CameBack_bytes(const Space& space, qint64 free_bytes, qint64 written_bytes,
                                        const QSet<QString>& openFiles) const
{
    // What the recording wrote meanwhile hides space that came back, so it is added again. Free
    // space up from 500 to 560 with 40 written since means that 100 came back.
    return space.free_bytes - free_bytes + WrittenBytes(openFiles) - written_bytes;
}

// Has three answers: no value when nothing is awaited or the space has come back, an empty text
// while the wait goes on and recording may continue, and a reason once the wait is over in vain.
std::optional<QString> VaultixDiskGuard::AwaitSpaceBack(const Space& space, const QSet<QString>& openFiles,
                                                        QStringList* journal)
{
    if (!m_spaceBack)
        return std::nullopt;
    // Copied, because m_spaceBack is reset below while its figures are still needed.
    const SpaceBack awaited = *m_spaceBack;
    const qint64 cameBack_bytes = CameBack_bytes(space, awaited.free_bytes, awaited.written_bytes, openFiles);
    // Half is enough, since other programs may be using up space at the same time: of 100 MiB
    // deleted, 50 must show.
    if (cameBack_bytes * 2 >= awaited.deleted_bytes) {
        journal->append(QStringLiteral("the space of the %1 MiB deleted came back after %2 s")
                            .arg(awaited.deleted_bytes / kBytesPerMiB)
                            .arg(double(awaited.since.elapsed()) / 1000.0, 0, 'f', 1));
        m_spaceBack.reset();
        return std::nullopt;
    }
    if (awaited.since.elapsed() < m_nSpaceBackWait_ms)
        return QString();
    m_spaceBack.reset();
    // From here MakeRoom measures against the free space of this moment, not that before the
    // deletion.
    m_noSpaceBack = NoSpaceBack{space.free_bytes, WrittenBytes(openFiles), awaited.deleted_bytes};
    return NoSpaceBackWhy(space);
}

// Deletes the oldest recordings until the free space is above the limit. An empty result lets
// recording go on; a text says why no room could be made. Earlier deletions whose space is still
// missing are dealt with first, so that no more recordings are lost for nothing.
QString VaultixDiskGuard::MakeRoom(Space space, const QSet<QString>& openFiles, QStringList* journal)
{
    if (m_noSpaceBack) {
        const qint64 cameUp_bytes =
            space.free_bytes - m_noSpaceBack->free_bytes + WrittenBytes(openFiles) - m_noSpaceBack->written_bytes;
        // Deleting stays off until free space has risen by half of what was deleted in vain; then
        // it is tried afresh.
        if (cameUp_bytes * 2 < m_noSpaceBack->deleted_bytes)
            return NoSpaceBackWhy(space);
        m_noSpaceBack.reset();
    }
    if (const std::optional<QString> awaiting = AwaitSpaceBack(space, openFiles, journal))
        return *awaiting;
    bool deletedAny = false;
    // Each round takes entries off the list even where a file cannot be deleted, so the loop comes
    // to an end.
    for (;;) {
        // One byte more than the gap, as the space must end above the limit and not at it: with
        // 900 free and a limit of 1000, 101 are asked for.
        const size_t span = SpanGivingBack(m_nLimit_bytes + 1 - space.free_bytes, openFiles);
        if (span == 0) {
            // The file system's reserve for the administrator is free, though not to the program,
            // and no file holds it.
            const qint64 freeWithReserve_bytes =
                space.freeWithReserve_bytes >= 0 ? space.freeWithReserve_bytes : space.free_bytes;
            // With 1000 in total, 150 free including the reserve, 100 free to the program and 600
            // in recordings, other files hold 250 and the reserve is 50.
            const qint64 others_bytes = space.total_bytes - freeWithReserve_bytes - m_nRecording_bytes;
            const qint64 reserve_bytes = freeWithReserve_bytes - space.free_bytes;
            const QString reserve = reserve_bytes <= 0 ? QString()
                                                       : QStringLiteral(", and the file system keeps %1 MiB for "
                                                                        "the administrator")
                                                             .arg(reserve_bytes / kBytesPerMiB);
            const QString others = space.total_bytes < 0
                                       ? QStringLiteral("other files hold the space")
                                       : QStringLiteral("other files hold %1 MiB of the disk's %2 MiB%3")
                                             .arg(std::max<qint64>(0, others_bytes) / kBytesPerMiB)
                                             .arg(space.total_bytes / kBytesPerMiB)
                                             .arg(reserve);
            const QString freeingNothing =
                m_nFreesNothing == 0 ? QString()
                                     : QStringLiteral("; %1 more (%2 MiB) would free nothing, having other links or "
                                                      "lying on another disk")
                                           .arg(m_nFreesNothing)
                                           .arg(m_nFreesNothing_bytes / kBytesPerMiB);
            return QStringLiteral("%1 MiB free, not above the %2 MiB limit, and deleting all %3 recordings of this "
                                  "program (%4 MiB) cannot make room: %5%6%7")
                .arg(space.free_bytes / kBytesPerMiB)
                .arg(m_nLimit_bytes / kBytesPerMiB)
                .arg(m_recordings.size() - size_t(m_nFreesNothing))
                .arg(DeletableBytes() / kBytesPerMiB)
                .arg(others, freeingNothing, deletedAny ? QString() : QStringLiteral("; recordings kept"));
        }
        // Read just before, so that what others write meanwhile is not taken for what deleting did.
        const Space before = m_space(m_strFolder);
        const qint64 writtenBefore_bytes = WrittenBytes(openFiles);
        const qint64 deleted_bytes = DeleteSpan(span, openFiles, journal);
        deletedAny = deletedAny || deleted_bytes > 0;
        const Space after = m_space(m_strFolder);
        // Free space that cannot be read is negative and does not count as full, as in Check.
        if (after.free_bytes < 0 || after.free_bytes > m_nLimit_bytes)
            return QString();
        // The files were deleted and their space has not come back (yet): it is counted as free
        // while it is awaited, and deleting on meanwhile would only lose recordings.
        if (deleted_bytes > 0 && (after.free_bytes - before.free_bytes) * 2 < deleted_bytes) {
            // The figures from before the deletion are the starting point. If 100 were deleted and
            // free space grew by 30, the wait begins; at 50 it would not.
            m_spaceBack = SpaceBack{before.free_bytes, writtenBefore_bytes, deleted_bytes, {}};
            m_spaceBack->since.start();
            journal->append(QStringLiteral("the space of the %1 MiB deleted has not come back yet: awaited for at "
                                           "most %2 s, recording goes on")
                                .arg(deleted_bytes / kBytesPerMiB)
                                .arg(m_nSpaceBackWait_ms / 1000));
            return QString();
        }
        // The space did come back but is not enough, for instance because a file refused deletion
        // or others wrote; the next round plans with the new figure.
        space = after;
    }
}

// One pass of the guard: the list is brought up to date, recordings past their time go, and then
// the free space decides. The result is true while recording may go on. The order matters, since
// both kinds of deletion rely on the refreshed list.
bool VaultixDiskGuard::Check(const QDateTime& now, int keep_days, bool cover, const QSet<QString>& openFiles,
                             QStringList* journal)
{
    // Before the list is there, the last answer stands and nothing is deleted.
    if (!m_bKnown)
        return !m_bFull;
    // Read anew before the refresh below, which compares files with it; another disk may have been
    // mounted at the folder.
    m_nFolderDevice = DeviceOf(m_strFolder);
    LookAgain();
    TakeFolderChanges(openFiles, journal);
    // A keeping time of 0 or less sets no age limit.
    if (keep_days > 0) {
        const qint64 oldest_ms = now.addDays(-keep_days).toMSecsSinceEpoch();
        const QString why = QStringLiteral("older than %1 days").arg(keep_days);
        // The list is sorted, so the first entry young enough ends the loop. After a deletion the
        // next entry has moved to the same index.
        for (size_t index = 0; index < m_recordings.size() && m_recordings[index].modified_ms < oldest_ms;) {
            if (openFiles.contains(FullPath(m_recordings[index])))
                ++index;
            else
                DeleteAt(index, why, journal);
        }
    }

    // Read after the deletions by age, so that what they freed already counts.
    const Space space = m_space(m_strFolder);
    QString whyFull;
    // A negative figure means the space is not known; neither branch is taken then and the disk
    // does not count as full.
    if (space.free_bytes >= 0 && space.free_bytes <= m_nLimit_bytes)
        whyFull = cover ? MakeRoom(space, openFiles, journal)
                        : QStringLiteral("less than %1 MiB free").arg(m_nLimit_bytes / kBytesPerMiB);
    else if (space.free_bytes > m_nLimit_bytes) {
        // Room came back, however: told as deleting's when it was.
        m_noSpaceBack.reset();
        // The answer is dropped here, as there is room anyway; the call lets the journal tell that
        // the awaited space came back.
        AwaitSpaceBack(space, openFiles, journal);
        m_spaceBack.reset();
    }
    const bool full = !whyFull.isEmpty();
    // Journaled on a change alone, so a disk that stays full for many checks gives one line.
    if (full != m_bFull)
        journal->append(full          ? QStringLiteral("disk full: %1; recording stops").arg(whyFull)
                        : m_spaceBack ? QStringLiteral("recording goes on while the space deleted is awaited")
                                      : QStringLiteral("disk space back; recording goes on"));
    m_bFull = full;
    m_strFullWhy = whyFull;
    return !full;
}
