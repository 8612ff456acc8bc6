#pragma once

#include <QString>

// Names of the files the download list writes. Device names and addresses come from devices
// and users, so they pass through SafeFileNamePart: a name never reaches outside its folder.

// ".h264" for factory 4; else ".avi" for record format 1, ".mp4" for 2, ".h264" otherwise. A
// picture is always ".jpg".
QString DownloadExtension(int devFac, int recordFormat, bool picture);

// "00_<fac as two digits>_<device label>_<channel + 1>_<yyyyMMdd_hhmmss><extension>".
QString DownloadFileName(int devFac, const QString& deviceLabel, int channel, qint64 begin_s, const QString& extension);

// "00_<address>_<channel + 1 as two digits>_<yyyyMMdd_hhmmss>-<hhmmss of the end><extension>".
QString DownloadRangeName(const QString& address, int channel, qint64 begin_s, qint64 end_s, const QString& extension);

// Makes the folder downloads are written to when it is missing. Nothing when it is ready, else
// the text key of what stops every download: no folder set (an empty path would write into the
// working folder) or one that cannot be made.
const char* PrepareDownloadFolder(const QString& folder);
