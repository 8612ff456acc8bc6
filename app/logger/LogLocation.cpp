/*
 * Derives the log base path from the executable's path, cut at its last slash: /opt/app/bin/x
 * gives /opt/app/bin/log/ClienetLog.
 */
#include "LogLocation.h"

#include <climits>
#include <unistd.h>

std::string ProgramLogBasePath()
{
    char program[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", program, sizeof(program) - 1);
    // On failure readlink returns -1, which leaves path empty and leads to the fallback below.
    const std::string path(program, length > 0 ? static_cast<size_t>(length) : 0);
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return "./log/ClienetLog";
    return path.substr(0, slash) + "/log/ClienetLog";
}
