#include "VaultixDiskSpace.h"

#include "DiskSpace.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

VaultixDiskGuard::Space FileSystemSpace(const QString& folder)
{
    const QString root = GetDriveOfPath(folder);
    if (root.isEmpty())
        return {};
    const QStorageInfo storage(root);
    return {storage.bytesFree(), storage.bytesTotal()};
}

// Walks the whole folder: for tests with a few files, not for a site.
VaultixDiskGuard::Space PretendDiskSpace(const QString& folder, qint64 total_bytes)
{
    qint64 used_bytes = 0;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        used_bytes += files.fileInfo().size();
    }
    return {std::max<qint64>(0, total_bytes - used_bytes), total_bytes};
}

} // namespace

VaultixDiskGuard::SpaceReader DiskSpaceReader()
{
    if (const qint64 total_mib = qEnvironmentVariableIntValue("VAULTIX3_DISK_MIB"); total_mib > 0)
        return [total_mib](const QString& folder) { return PretendDiskSpace(folder, total_mib << 20); };
    return &FileSystemSpace;
}
