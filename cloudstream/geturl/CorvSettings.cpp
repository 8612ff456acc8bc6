#include "CorvSettings.h"

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>

namespace corv {
namespace {

std::string SettingsPath()
{
    if (const char* path = std::getenv("CORVANE_INI"); path != nullptr && path[0] != '\0')
        return path;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&SettingsPath), &info) == 0 || info.dli_fname == nullptr)
        return "Corvane.ini";
    const std::string library = info.dli_fname;
    const std::string::size_type slash = library.rfind('/');
    return slash == std::string::npos ? std::string("Corvane.ini") : library.substr(0, slash + 1) + "Corvane.ini";
}

std::string Trimmed(const std::string& text)
{
    const std::string::size_type first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const std::string::size_type last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string FromFolder(const std::string& folder, const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return path;
    return folder + path;
}

} // namespace

CorvSettings LoadCorvSettings()
{
    CorvSettings settings;
    const std::string path = SettingsPath();
    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        line = Trimmed(line);
        if (line.empty() || line[0] == ';' || line[0] == '#' || line[0] == '[')
            continue;
        const std::string::size_type equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = Trimmed(line.substr(0, equals));
        const std::string value = Trimmed(line.substr(equals + 1));
        if (key == "LoginBaseUrl") {
            settings.loginBaseUrl = value;
        } else if (key == "AepBaseUrl") {
            settings.aepBaseUrl = value;
        } else if (key == "CaFile") {
            settings.caFile = FromFolder(folder, value);
        } else if (key == "LoginPublicKeyFile") {
            settings.loginPublicKeyFile = FromFolder(folder, value);
        } else if (key == "TimeoutMs") {
            const long timeout_ms = std::strtol(value.c_str(), nullptr, 10);
            if (timeout_ms > 0)
                settings.timeout_ms = timeout_ms;
        }
    }
    return settings;
}

} // namespace corv
