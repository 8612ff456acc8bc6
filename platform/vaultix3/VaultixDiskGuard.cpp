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

// The file's last write and size, without the conversions of QFileInfo's times: the start reads
// every recording kept.
bool StatFile(const QString& path, qint64* modified_ms, qint64* size_bytes)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    *modified_ms = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    *size_bytes = qint64(status.st_size);
    return true;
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
    for (const QString& day : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!kDayFolder.match(day).hasMatch())
            continue;
        QDirIterator files(root.filePath(day), {QStringLiteral("*.mp4")}, QDir::Files);
        while (files.hasNext() && !stop.load()) {
            const QString path = files.next();
            const QString name = files.fileName();
            Recording recording;
            // Whatever else lies there (an operator's export, a copy) is not the program's to delete.
            if (IsOwnRecordingName(day, name) && StatFile(path, &recording.modified_ms, &recording.size_bytes)) {
                recording.path = day + QLatin1Char('/') + name;
                recordings.push_back(std::move(recording));
            }
        }
    }
    std::sort(recordings.begin(), recordings.end(), OlderFirst);
    return recordings;
}

void VaultixDiskGuard::SetRecordings(Recordings recordings)
{
    m_recordings = std::move(recordings);
    m_nRecording_bytes = 0;
    for (const Recording& recording : m_recordings)
        m_nRecording_bytes += recording.size_bytes;
    m_bKnown = true;
}

void VaultixDiskGuard::AddRecording(const QString& path)
{
    const QFileInfo file(path);
    const QString day = file.dir().dirName();
    Recording recording;
    if (!IsOwnRecordingName(day, file.fileName()) ||
        QDir::cleanPath(file.absolutePath()) != m_strFolder + QLatin1Char('/') + day ||
        !StatFile(path, &recording.modified_ms, &recording.size_bytes))
        return;
    recording.path = day + QLatin1Char('/') + file.fileName();
    m_nRecording_bytes += recording.size_bytes;
    // Files are finished about in the order they were last written: the place is at the end.
    const auto place = std::upper_bound(m_recordings.begin(), m_recordings.end(), recording, OlderFirst);
    m_recordings.insert(place, std::move(recording));
}

QString VaultixDiskGuard::FullPath(const Recording& recording) const
{
    return m_strFolder + QLatin1Char('/') + recording.path;
}

qint64 VaultixDiskGuard::DeleteOldest(const QString& why, const QSet<QString>& openFiles, QStringList* journal)
{
    const Recording oldest = std::move(m_recordings.front());
    m_recordings.pop_front();
    m_nRecording_bytes -= oldest.size_bytes;
    const QString path = FullPath(oldest);
    if (openFiles.contains(path))
        return 0;
    if (!QFile::remove(path)) {
        // One deleted by hand is simply gone; one that stays is no longer counted on.
        if (QFileInfo::exists(path))
            journal->append(QStringLiteral("cannot delete %1").arg(path));
        return 0;
    }
    journal->append(QStringLiteral("deleted %1 (%2)").arg(path, why));
    QDir().rmdir(QFileInfo(path).absolutePath()); // only when its day is empty
    return oldest.size_bytes;
}

int VaultixDiskGuard::OldestGivingBack(qint64 bytes, const QSet<QString>& openFiles)
{
    if (m_nRecording_bytes < bytes)
        return 0;
    // Each looked at before any is deleted: a recording deleted by hand, or one being written
    // under a name that came back, gives nothing back and is forgotten (the latter comes again
    // when it is finished).
    qint64 planned_bytes = 0;
    size_t count = 0;
    while (planned_bytes < bytes && count < m_recordings.size()) {
        const Recording& recording = m_recordings[count];
        const QString path = FullPath(recording);
        if (openFiles.contains(path) || !QFileInfo::exists(path)) {
            m_nRecording_bytes -= recording.size_bytes;
            m_recordings.erase(m_recordings.begin() + qsizetype(count));
            continue;
        }
        planned_bytes += recording.size_bytes;
        ++count;
    }
    return planned_bytes < bytes ? 0 : int(count);
}

QString VaultixDiskGuard::MakeRoom(Space space, const QSet<QString>& openFiles, QStringList* journal)
{
    const QString why = QStringLiteral("disk full");
    bool deletedAny = false;
    for (;;) {
        const qint64 missing_bytes = m_nLimit_bytes + 1 - space.free_bytes;
        const int count = OldestGivingBack(missing_bytes, openFiles);
        if (count == 0) {
            const QString others =
                space.total_bytes < 0
                    ? QStringLiteral("other files hold the space")
                    : QStringLiteral("other files hold %1 MiB of the disk's %2 MiB")
                          .arg(std::max<qint64>(0, space.total_bytes - space.free_bytes - m_nRecording_bytes) /
                               kBytesPerMiB)
                          .arg(space.total_bytes / kBytesPerMiB);
            return QStringLiteral("%1 MiB free, not above the %2 MiB limit, and deleting all %3 recordings of this "
                                  "program (%4 MiB) cannot make room: %5%6")
                .arg(space.free_bytes / kBytesPerMiB)
                .arg(m_nLimit_bytes / kBytesPerMiB)
                .arg(m_recordings.size())
                .arg(m_nRecording_bytes / kBytesPerMiB)
                .arg(others, deletedAny ? QString() : QStringLiteral("; recordings kept"));
        }
        for (int deleted = 0; deleted < count; ++deleted)
            DeleteOldest(why, openFiles, journal);
        deletedAny = true;
        const Space after = m_space(m_strFolder);
        if (after.free_bytes < 0 || after.free_bytes > m_nLimit_bytes)
            return QString();
        // The files were deleted and the space did not come back (another link to them, say):
        // deleting on would only lose recordings.
        if (after.free_bytes <= space.free_bytes)
            return QStringLiteral(
                       "%1 MiB free, not above the %2 MiB limit, and deleting recordings gives no space back")
                .arg(after.free_bytes / kBytesPerMiB)
                .arg(m_nLimit_bytes / kBytesPerMiB);
        space = after;
    }
}

bool VaultixDiskGuard::Check(const QDateTime& now, int keep_days, bool cover, const QSet<QString>& openFiles,
                             QStringList* journal)
{
    if (!m_bKnown)
        return !m_bFull;
    if (keep_days > 0) {
        const qint64 oldest_ms = now.addDays(-keep_days).toMSecsSinceEpoch();
        const QString why = QStringLiteral("older than %1 days").arg(keep_days);
        while (!m_recordings.empty() && m_recordings.front().modified_ms < oldest_ms)
            DeleteOldest(why, openFiles, journal);
    }

    const Space space = m_space(m_strFolder);
    QString whyFull;
    if (space.free_bytes >= 0 && space.free_bytes <= m_nLimit_bytes)
        whyFull = cover ? MakeRoom(space, openFiles, journal)
                        : QStringLiteral("less than %1 MiB free").arg(m_nLimit_bytes / kBytesPerMiB);
    const bool full = !whyFull.isEmpty();
    if (full != m_bFull)
        journal->append(full ? QStringLiteral("disk full: %1; recording stops").arg(whyFull)
                             : QStringLiteral("disk space back; recording goes on"));
    m_bFull = full;
    return !full;
}
