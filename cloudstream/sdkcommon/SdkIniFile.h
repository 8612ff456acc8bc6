#pragma once

#include <map>
#include <string>

// The deployment settings file of the SDK libraries: "Corvane.ini" beside the library that
// holds this copy, or the file named by CORVANE_INI. Lines are "Key=Value"; "[Section]" lines
// and lines starting with ";" or "#" are skipped. Read afresh on every call; any thread.
struct SdkIniFile
{
    std::string folder; // of the file, with its trailing "/" (empty: the working folder)
    std::map<std::string, std::string> values;

    // The value, empty when absent.
    std::string Text(const std::string& key) const;
    // A file path value; a relative one is taken from the file's folder.
    std::string Path(const std::string& key) const;
};

SdkIniFile SdkReadCorvaneIni();
