#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>

class QIODevice;

// Writes a file over an old one whole or not at all: the bytes go to a temporary file beside it,
// which takes the old one's place only when every write and the final flush succeeded. A full
// disk, a file-size limit or a folder in the file's place leaves the old file byte for byte and
// is returned as an error text. The writes are unbuffered, so a short one shows at once instead
// of in a flush the caller never sees. Any thread.

// Empty when the file was written; else why it was not (the old file is kept).
using FileReplaceError = QString;

// Writes bytes as the file's whole content. permissions, when given, are set on the new file
// before anything is written into it (a file for its owner alone is never readable by others).
FileReplaceError ReplaceFileContents(const QString& path, const QByteArray& bytes,
                                     QFileDevice::Permissions permissions = {});

// As above, for content written in pieces: write gets the device and returns false when a write
// into it fell short (it should then write no more). WriteWhole writes each piece so that the
// device's error text says why a write fell short.
FileReplaceError ReplaceFileWith(const QString& path, const std::function<bool(QIODevice&)>& write,
                                 QFileDevice::Permissions permissions = {});

// Writes all the bytes, going on after a short write, so that a failure is the device's own error
// (a full disk) with its text set. False when not all could be written.
bool WriteWhole(QIODevice& device, const char* data, qint64 size_bytes);
