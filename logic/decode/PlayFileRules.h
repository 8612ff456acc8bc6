#pragma once

#include <QByteArray>

// How a file to play names its play SDK: recordings are named "<network factory id>_...", and
// the client's own stream files carry a header of their own.
namespace PlayFileRules {

// Bytes of the own stream file header; a file of only that is no stream file.
constexpr qint64 kOwnFileHeader_bytes = 1036;

// The network factory id whose play SDK opens the file: 0 for "avi" and "mp4" files (the
// extension compared exactly), otherwise the number the file name starts with, 0 without one.
// Numbers beyond the int range are clamped; they name no factory either way.
int NetFactoryOfFile(const QByteArray& path);

// The file exists, is larger than its header and starts with "264DV".
bool IsOwnStreamFile(const QByteArray& path);

} // namespace PlayFileRules
