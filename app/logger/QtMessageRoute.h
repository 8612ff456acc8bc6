#pragma once

// Files every Qt message (debug traces, warnings, errors) in the process-wide logger's file
// instead of the user's terminal: debug as FINE, info as INFO, warning as WARNING, critical
// and fatal as SEVERE. A fatal message is also written to standard error, since the program
// ends with it. The logger writes its file out at the process's exit. Installed once, first
// thing in main: it makes the logger's file then, and says on standard error when it cannot
// (the path and the system's reason). Messages may come from any thread.
void InstallQtMessageRoute();

// Whether debug traces reach the file at all. They come one per window opened, drawn or closed
// and one per device-library call: a day of 1 s tours wrote hundreds of megabytes of them, so a
// client keeps them out unless Config.ini asks ([Logs] DebugLines=true). QT_LOGGING_RULES in the
// environment still overrides. Call on the GUI thread at start-up.
void SetDebugLinesWanted(bool wanted);
