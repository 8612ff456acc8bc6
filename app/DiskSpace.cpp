/*
 * Answers questions about the mounted file system behind a path: its root, its size and whether
 * enough room is left. The queries go through DriveOf, which climbs from the path to a folder that
 * exists, and CheckDiskFreeSpace builds on mode 1 of GetDiskSpace.
 */
#include "DiskSpace.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <limits>

namespace {

constexpr qint64 kBytesPerMiB = qint64(1) << 20;
constexpr qint64 kBytesPerGiB = qint64(1) << 30;

// The file system of the nearest existing folder on the path; invalid for a relative or empty
// path. Recording folders are often queried before they are created.
QStorageInfo DriveOf(const QString& path)
{
    if (path.isEmpty() || QDir::isRelativePath(path))
        return QStorageInfo();
    QString existing = QDir::cleanPath(path);
    while (!QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).path();
        // A root is its own parent, so an unchanged path ends the climb, which would otherwise
        // never stop.
        if (parent == existing)
            return QStorageInfo();
        existing = parent;
    }
    QStorageInfo storage(existing);
    return storage.isValid() && storage.isReady() ? storage : QStorageInfo();
}

int ClampToInt(qint64 value)
{
    // Caps at 2147483647, since a larger count would not fit the int.
    return static_cast<int>(qMin<qint64>(value, std::numeric_limits<int>::max()));
}

} // namespace

QString GetDriveOfPath(const QString& path)
{
    const QStorageInfo storage = DriveOf(path);
    return storage.isValid() ? storage.rootPath() : QString();
}

bool GetDiskSpace(int* number, const QString& path, int mode)
{
    *number = 0;
    const QStorageInfo storage = DriveOf(path);
    if (!storage.isValid())
        return false;
    if (mode == 0)
        *number = ClampToInt(storage.bytesTotal() / kBytesPerGiB);
    else if (mode == 1)
        *number = ClampToInt(storage.bytesFree() / kBytesPerMiB);
    return true;
}

int CheckDiskFreeSpace(const QString& path, int limit_mb)
{
    int free_mb = 0;
    if (!GetDiskSpace(&free_mb, path, 1))
        return -1;
    // Free space equal to the limit already counts as too little: 500 MiB with a limit of 500
    // gives -2.
    return free_mb <= limit_mb ? -2 : 0;
}
