#include "VaultixDiskGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

VaultixDiskGuard::VaultixDiskGuard(QString recordFolder, qint64 limit_mib, FreeSpace freeSpace)
    : m_strFolder(std::move(recordFolder))
    , m_nLimit_mib(limit_mib)
    , m_freeSpace(std::move(freeSpace))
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

QStringList VaultixDiskGuard::Recordings() const
{
    static const QRegularExpression kDayFolder(QStringLiteral("^\\d{8}$"));
    QList<QFileInfo> files;
    const QDir root(m_strFolder);
    for (const QString& day : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!kDayFolder.match(day).hasMatch())
            continue;
        // Whatever else lies there (an operator's export, a copy) is not the program's to delete.
        for (const QFileInfo& file : QDir(root.filePath(day)).entryInfoList({QStringLiteral("*.mp4")}, QDir::Files))
            if (IsOwnRecordingName(day, file.fileName()))
                files += file;
    }
    std::stable_sort(files.begin(), files.end(),
                     [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() < b.lastModified(); });
    QStringList paths;
    for (const QFileInfo& file : std::as_const(files))
        paths << file.absoluteFilePath();
    return paths;
}

bool VaultixDiskGuard::Check(const QDateTime& now, int keep_days, bool cover, const QSet<QString>& openFiles,
                             QStringList* journal)
{
    QStringList recordings = Recordings();
    const auto remove = [&](const QString& path, const QString& why) {
        if (!QFile::remove(path))
            return false;
        journal->append(QStringLiteral("deleted %1 (%2)").arg(path, why));
        QDir().rmdir(QFileInfo(path).absolutePath()); // only when its day is empty
        return true;
    };
    const auto isOpen = [&](const QString& path) { return openFiles.contains(QFileInfo(path).absoluteFilePath()); };

    if (keep_days > 0) {
        const QDateTime oldest = now.addDays(-keep_days);
        for (auto it = recordings.begin(); it != recordings.end();) {
            if (!isOpen(*it) && QFileInfo(*it).lastModified() < oldest &&
                remove(*it, QStringLiteral("older than %1 days").arg(keep_days)))
                it = recordings.erase(it);
            else
                ++it;
        }
    }

    const auto enoughSpace = [&] {
        const qint64 free_mib = m_freeSpace(m_strFolder);
        return free_mib < 0 || free_mib > m_nLimit_mib;
    };
    if (cover) {
        for (const QString& path : std::as_const(recordings)) {
            if (enoughSpace())
                break;
            if (!isOpen(path))
                remove(path, QStringLiteral("disk full"));
        }
    }
    const bool full = !enoughSpace();
    if (full != m_bFull)
        journal->append(full ? QStringLiteral("disk full: less than %1 MiB free; recording stops").arg(m_nLimit_mib)
                             : QStringLiteral("disk space back; recording goes on"));
    m_bFull = full;
    return !full;
}
