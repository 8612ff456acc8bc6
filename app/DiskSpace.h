#pragma once

#include <QString>

// A "drive" here is the mounted file system holding a path (the path's nearest existing folder);
// only absolute paths have one.

// The mount root of the path's drive; empty when the path has none.
QString GetDriveOfPath(const QString& path);
// Mode 0: total capacity in whole GiB; mode 1: all free space (reserved blocks included) in
// whole MiB; another mode: 0. False, with 0, when the drive cannot be queried.
bool GetDiskSpace(int* number, const QString& path, int mode);
// -1 when the path's drive cannot be queried, -2 when its free space in MiB is not above
// limit_mb, 0 otherwise.
int CheckDiskFreeSpace(const QString& path, int limit_mb);
