#pragma once

#include <QObject>

// SplitInfo.xml in the organisation folder: the ten normal and ten custom splits of the skin.
class XMLSplitInfo : public QObject
{
public:
    // Results of ReadSplitInfo.
    enum {
        READ_OK = 1,
        READ_NO_FILE = 0, // no organisation folder, no file, not XML, or a section missing
        READ_NO_ROOT = -201,
        READ_MISSING_ATTRIBUTE = -401,
        READ_INVALID_VALUE = -402, // a number that is no number or lies outside its range
    };

    // Loads both tables into the skin. The file is checked as a whole before anything is stored,
    // so a file that cannot be used leaves the tables as they were.
    static int ReadSplitInfo();
    // Writes both tables of the skin, replacing the file; nothing is written without an
    // organisation folder (true). False when the file could not be written (a full disk): the
    // file keeps the splits before, the tables keep the edit, and why is logged.
    static bool WriteSplitInfo();

    XMLSplitInfo() = delete;
};
