#pragma once

// Files every Qt message (debug traces, warnings, errors) in the process-wide logger's file
// instead of the user's terminal: debug as FINE, info as INFO, warning as WARNING, critical
// and fatal as SEVERE. A fatal message is also written to standard error, since the program
// ends with it. The logger writes its file out at the process's exit. Installed once, first
// thing in main: it makes the logger's file then, and says on standard error when it cannot
// (the path and the system's reason). Messages may come from any thread.
void InstallQtMessageRoute();
