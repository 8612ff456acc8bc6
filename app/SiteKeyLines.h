#pragma once

#include <QString>
#include <QStringList>

// The site's keys for the stored passwords that Config.ini's Security section names in CipherKey
// lines: each value that is a key (hex of 1 to 56 bytes) once, in the file's order. A file edited
// by hand may hold several lines, of which the settings reader takes just one. Any thread.
QStringList SiteKeyLines(const QString& configPath);
// The same from a damaged copy, whose section lines may no longer read: key lines under any
// section, or none, that end with their newline (a last line cut off may hold part of a key).
QStringList KeyLinesOfDamagedCopy(const QString& copyPath);
