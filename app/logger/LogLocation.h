#pragma once

#include <string>

// The base path of the program's log files: "log/ClienetLog" in the folder of the running
// program, whatever folder it was started from, so the log stays with its installation. Read
// from /proc/self/exe, as the log is made before the application object exists; when that
// cannot be read, the working folder's "./log/ClienetLog". Any thread.
std::string ProgramLogBasePath();
