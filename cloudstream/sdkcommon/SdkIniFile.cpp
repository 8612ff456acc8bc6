/*
 * Locates the settings file, reads it line by line into a map and remembers its folder, against
 * which Path resolves relative values. A file that cannot be opened leaves the map empty but the
 * folder set.
 */
#include "SdkIniFile.h"

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>

namespace {

std::string SettingsPath()
{
    // An empty variable counts as unset.
    if (const char* path = std::getenv("CORVANE_INI"); path != nullptr && path[0] != '\0')
        return path;
    Dl_info info{};
    // The address of a function in this copy leads dladdr to the module that holds it.
    if (dladdr(reinterpret_cast<void*>(&SettingsPath), &info) == 0 || info.dli_fname == nullptr)
        return "Corvane.ini";
    const std::string library = info.dli_fname;
    const std::string::size_type slash = library.rfind('/');
    return slash == std::string::npos ? std::string("Corvane.ini") : library.substr(0, slash + 1) + "Corvane.ini";
}

std::string Trimmed(const std::string& text)
{
    // The set includes the carriage return, so files with CRLF line ends read the same.
    const std::string::size_type first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const std::string::size_type last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

std::string SdkIniFile::Text(const std::string& key) const
{
    const auto found = values.find(key);
    return found == values.end() ? std::string() : found->second;
}

std::string SdkIniFile::Path(const std::string& key) const
{
    const std::string path = Text(key);
    if (path.empty() || path[0] == '/')
        return path;
    return folder + path;
}

SdkIniFile SdkReadCorvaneIni()
{
    SdkIniFile ini;
    const std::string path = SettingsPath();
    const std::string::size_type slash = path.rfind('/');
    ini.folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        line = Trimmed(line);
        if (line.empty() || line[0] == ';' || line[0] == '#' || line[0] == '[')
            continue;
        // Only the first equals sign splits: "A=b=c" gives key "A" and value "b=c".
        const std::string::size_type equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        // A key given twice keeps its last value.
        ini.values[Trimmed(line.substr(0, equals))] = Trimmed(line.substr(equals + 1));
    }
    return ini;
}
