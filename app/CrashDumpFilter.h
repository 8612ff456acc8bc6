#pragma once

#include <csignal>

// On a fatal signal (SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS) a crash report "Test.dmp" is
// written into the current folder, then the process dies of the same signal.
void InstallCrashDumpFilter();

// The signal handler itself; async-signal-safe.
void CrashDumpFilter(int signalNumber, siginfo_t* info, void* context);

// Writes the report of one fault (signal, address, backtrace) to a path; async-signal-safe.
void WriteMiniDump(const char* path, int signalNumber, const siginfo_t* info);
