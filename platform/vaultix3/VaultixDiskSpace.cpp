#include "VaultixDiskSpace.h"

#include "DiskSpace.h"

#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QStorageInfo>

#include <sys/stat.h>

namespace {

VaultixDiskGuard::Space FileSystemSpace(const QString& folder)
{
    const QString root = GetDriveOfPath(folder);
    if (root.isEmpty())
        return {};
    // What the program may write, without the blocks kept for the administrator: a disk whose
    // reserve is larger than the limit would otherwise refuse every write before the rules saw it
    // fill.
    const QStorageInfo storage(root);
    return {storage.bytesAvailable(), storage.bytesTotal(), storage.bytesFree()};
}

// Walks the whole folder: for tests with a few files, not for a site. As on a real disk, a file
// with several links takes its space once, and a link to a file none.
VaultixDiskGuard::Space PretendDiskSpace(const QString& folder, qint64 total_bytes)
{
    qint64 used_bytes = 0;
    QSet<QPair<quint64, quint64>> linked;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        struct stat status = {};
        if (::lstat(QFile::encodeName(files.next()).constData(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        if (status.st_nlink > 1) {
            const QPair<quint64, quint64> inode{quint64(status.st_dev), quint64(status.st_ino)};
            if (linked.contains(inode))
                continue;
            linked.insert(inode);
        }
        used_bytes += qint64(status.st_size);
    }
    return {std::max<qint64>(0, total_bytes - used_bytes), total_bytes, -1};
}

} // namespace

VaultixDiskGuard::SpaceReader DiskSpaceReader()
{
    if (const qint64 total_mib = qEnvironmentVariableIntValue("VAULTIX3_DISK_MIB"); total_mib > 0)
        return [total_mib](const QString& folder) { return PretendDiskSpace(folder, total_mib << 20); };
    return &FileSystemSpace;
}
