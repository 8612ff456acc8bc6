#pragma once

#include <QString>
#include <QtGlobal>

// Names of the files that live view writes: snapshots and local recordings. Device names come
// from devices and users, so they pass through SafeFileNamePart before they become part of a
// name: a name can never reach outside its folder.

// The text with path separators, "..", control characters and characters that file systems
// reserve (< > : " | ? *) each replaced by "_".
QString SafeFileNamePart(const QString& text);

// The snapshot kind of a picture the user asked for; any other kind is a device alarm type.
constexpr int kUserCaptureKind = 14;

// "[RealCapture][<device>_<channel + 1>]<yyyyMMdd_hhmmss>.jpg" for a user snapshot, else the
// translated alarm tag in place of "[RealCapture]"; ".bmp" instead of ".jpg" unless jpeg.
QString SnapshotFileName(int captureKind, const QString& deviceText, int channel, qint64 time_s, bool jpeg);

// "<fac as two digits>_<device name>_<channel + 1>_<yyyyMMdd_hhmmss><extension>".
QString RecordFileName(int fac, const QString& deviceName, int channel, qint64 time_s, const QString& extension);

// The name's path in the folder; when a file of that name exists already (two snapshots in one
// second), "_2", "_3" ... goes before the extension.
QString FreeFilePath(const QString& folder, const QString& name);

// The local time of a moment as "yyyyMMdd_hhmmss".
QString FileTimeStamp(qint64 time_s);
