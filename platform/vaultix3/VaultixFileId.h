#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

#include <tuple>
#include <utility>

// The file a path names now, as (device, inode); (0, 0) when nothing is there. Compared with what
// it named when the program wrote it, it tells a file deleted, replaced or gone with its folder.
inline std::pair<quint64, quint64> FileIdOf(const QString& path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {0, 0};
    return {quint64(status.st_dev), quint64(status.st_ino)};
}

// FileIdOf with the time of the inode's last change: for a file the program does not hold open,
// whose inode number a file or folder made in its place may take again at once.
inline std::tuple<quint64, quint64, qint64> FileStampOf(const QString& path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {0, 0, 0};
    return {quint64(status.st_dev), quint64(status.st_ino),
            qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec};
}
