#include "VaultixDiskGuard.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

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
    state->freesNothing = status.st_nlink > 1 || quint64(status.st_dev) != folderDevice;
    return true;
}

quint64 DeviceOf(const QString& folder)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(folder).constData(), &status) == 0 ? quint64(status.st_dev) : 0;
}

bool OlderFirst(const VaultixDiskGuard::Recording& a, const VaultixDiskGuard::Recording& b)
{
    return a.modified_ms != b.modified_ms ? a.modified_ms < b.modified_ms : a.path < b.path;
}

} // namespace

VaultixDiskGuard::VaultixDiskGuard(QString recordFolder, qint64 limit_mib, SpaceReader space)
    : m_strFolder(QDir::cleanPath(QDir(recordFolder).absolutePath()))
    , m_nLimit_bytes(limit_mib * kBytesPerMiB)
    , m_space(std::move(space))
{
}

bool VaultixDiskGuard::IsOwnRecordingName(const QString& day, const QString& fileName)
{
    // <fac>_<device>_<channel + 1>_<day>_<hhmmss>[_<n>].mp4, the day being its folder's: the
    // name a device session gives a file it starts in that folder.
    static const QRegularExpression kOwnName(QStringLiteral("^\\d{2,}_.+_\\d+_(\\d{8})_\\d{6}(_\\d+)?\\.mp4$"));
    const QRegularExpressionMatch match = kOwnName.match(fileName);
    return match.hasMatch() && match.captured(1) == day;
}

VaultixDiskGuard::Recordings VaultixDiskGuard::ReadRecordings(const QString& recordFolder,
                                                              const std::atomic<bool>& stop)
{
    static const QRegularExpression kDayFolder(QStringLiteral("^\\d{8}$"));
    Recordings recordings;
    const QDir root(recordFolder);
    const quint64 device = DeviceOf(recordFolder);
    for (const QString& day : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!kDayFolder.match(day).hasMatch())
            continue;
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
    if (!IsOwnRecordingName(day, file.fileName()) ||
        QDir::cleanPath(file.absolutePath()) != m_strFolder + QLatin1Char('/') + day ||
        !StatRecording(path, m_nFolderDevice, &state))
        return;
    m_nFinished_bytes += state.size_bytes;
    Recording recording{state.modified_ms, state.size_bytes, day + QLatin1Char('/') + file.fileName(),
                        state.freesNothing};
    Count(recording, +1);
    // Files are finished about in the order they were last written: the place is at the end.
    const auto place = std::upper_bound(m_recordings.begin(), m_recordings.end(), recording, OlderFirst);
    m_recordings.insert(place, std::move(recording));
}

QString VaultixDiskGuard::FullPath(const Recording& recording) const
{
    return m_strFolder + QLatin1Char('/') + recording.path;
}

void VaultixDiskGuard::Count(const Recording& recording, int sign)
{
    m_nRecording_bytes += sign * recording.size_bytes;
    if (recording.freesNothing) {
        m_nFreesNothing += sign;
        m_nFreesNothing_bytes += sign * recording.size_bytes;
    }
}

void VaultixDiskGuard::Forget(size_t index)
{
    Count(m_recordings[index], -1);
    m_recordings.erase(m_recordings.begin() + qsizetype(index));
}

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

void VaultixDiskGuard::LookAgain()
{
    if (m_nLookAgainFrom >= m_recordings.size())
        m_nLookAgainFrom = 0;
    const size_t end = std::min(m_recordings.size(), m_nLookAgainFrom + kLookAgainPerCheck);
    // Those gone are taken out of the slice together, so the rest moves once.
    size_t kept = m_nLookAgainFrom;
    for (size_t index = m_nLookAgainFrom; index < end; ++index) {
        Recording& recording = m_recordings[index];
        if (Refresh(recording)) {
            if (kept != index)
                m_recordings[kept] = std::move(recording);
            ++kept;
            continue;
        }
        Count(recording, -1);
    }
    m_recordings.erase(m_recordings.begin() + qsizetype(kept), m_recordings.begin() + qsizetype(end));
    m_nLookAgainFrom = kept;
}

qint64 VaultixDiskGuard::DeleteAt(size_t index, const QString& why, QStringList* journal)
{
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

size_t VaultixDiskGuard::SpanGivingBack(qint64 bytes, const QSet<QString>& openFiles)
{
    // Each looked at before any is deleted: one deleted by hand gives nothing back and is
    // forgotten; one that frees nothing, or is still named as being written (its file was just
    // finished), is passed over and kept.
    qint64 planned_bytes = 0;
    size_t index = 0;
    while (planned_bytes < bytes && index < m_recordings.size()) {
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
        if (!recording.freesNothing)
            planned_bytes += recording.size_bytes;
        ++index;
    }
    return planned_bytes < bytes ? 0 : index;
}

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
    qint64 written_bytes = m_nFinished_bytes;
    for (const QString& path : openFiles) {
        struct stat status = {};
        if (::lstat(QFile::encodeName(path).constData(), &status) == 0)
            written_bytes += qint64(status.st_size);
    }
    return written_bytes;
}

QString VaultixDiskGuard::NoSpaceBackWhy(const Space& space) const
{
    return QStringLiteral("%1 MiB free, not above the %2 MiB limit, and deleting recordings gives no space back "
                          "(%3 MiB deleted, which something still holds: a program that has them open, a snapshot, "
                          "a copy sharing their blocks, or a file system that frees late); no more go until the "
                          "free space comes up")
        .arg(space.free_bytes / kBytesPerMiB)
        .arg(m_nLimit_bytes / kBytesPerMiB)
        .arg(m_noSpaceBack->deleted_bytes / kBytesPerMiB);
}

QString VaultixDiskGuard::MakeRoom(Space space, const QSet<QString>& openFiles, QStringList* journal)
{
    if (m_noSpaceBack) {
        const qint64 cameUp_bytes =
            space.free_bytes - m_noSpaceBack->free_bytes + WrittenBytes(openFiles) - m_noSpaceBack->written_bytes;
        if (cameUp_bytes * 2 < m_noSpaceBack->deleted_bytes)
            return NoSpaceBackWhy(space);
        m_noSpaceBack.reset();
    }
    bool deletedAny = false;
    for (;;) {
        const size_t span = SpanGivingBack(m_nLimit_bytes + 1 - space.free_bytes, openFiles);
        if (span == 0) {
            const qint64 others_bytes = space.total_bytes - space.free_bytes - DeletableBytes();
            const QString others = space.total_bytes < 0
                                       ? QStringLiteral("other files hold the space")
                                       : QStringLiteral("other files hold %1 MiB of the disk's %2 MiB")
                                             .arg(std::max<qint64>(0, others_bytes) / kBytesPerMiB)
                                             .arg(space.total_bytes / kBytesPerMiB);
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
        const qint64 deleted_bytes = DeleteSpan(span, openFiles, journal);
        deletedAny = deletedAny || deleted_bytes > 0;
        const Space after = m_space(m_strFolder);
        if (after.free_bytes < 0 || after.free_bytes > m_nLimit_bytes)
            return QString();
        // The files were deleted and the space did not come back: deleting on would only lose
        // recordings.
        if (deleted_bytes > 0 && after.free_bytes <= before.free_bytes) {
            m_noSpaceBack = NoSpaceBack{after.free_bytes, WrittenBytes(openFiles), deleted_bytes};
            return NoSpaceBackWhy(after);
        }
        space = after;
    }
}

bool VaultixDiskGuard::Check(const QDateTime& now, int keep_days, bool cover, const QSet<QString>& openFiles,
                             QStringList* journal)
{
    if (!m_bKnown)
        return !m_bFull;
    m_nFolderDevice = DeviceOf(m_strFolder);
    LookAgain();
    if (keep_days > 0) {
        const qint64 oldest_ms = now.addDays(-keep_days).toMSecsSinceEpoch();
        const QString why = QStringLiteral("older than %1 days").arg(keep_days);
        for (size_t index = 0; index < m_recordings.size() && m_recordings[index].modified_ms < oldest_ms;) {
            if (openFiles.contains(FullPath(m_recordings[index])))
                ++index;
            else
                DeleteAt(index, why, journal);
        }
    }

    const Space space = m_space(m_strFolder);
    QString whyFull;
    if (space.free_bytes >= 0 && space.free_bytes <= m_nLimit_bytes)
        whyFull = cover ? MakeRoom(space, openFiles, journal)
                        : QStringLiteral("less than %1 MiB free").arg(m_nLimit_bytes / kBytesPerMiB);
    else if (space.free_bytes > m_nLimit_bytes)
        m_noSpaceBack.reset(); // room came back, however
    const bool full = !whyFull.isEmpty();
    if (full != m_bFull)
        journal->append(full ? QStringLiteral("disk full: %1; recording stops").arg(whyFull)
                             : QStringLiteral("disk space back; recording goes on"));
    m_bFull = full;
    return !full;
}
