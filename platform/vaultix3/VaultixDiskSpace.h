#pragma once

#include "VaultixDiskGuard.h"

// The record folder's disk as the disk rules read it: the file system that holds the folder or,
// with VAULTIX3_DISK_MIB set (for tests and trials), a disk of that many MiB that holds nothing
// but what lies in the record folder, so that files put there take its space as on a full disk.
VaultixDiskGuard::SpaceReader DiskSpaceReader();
