#include "CrashDumpFilter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace {

const int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};

void WriteText(int fd, const char* text)
{
    const ssize_t ignored = write(fd, text, strlen(text));
    (void)ignored;
}

// Formats an unsigned value without the C library's printf, which is not async-signal-safe.
void WriteNumber(int fd, unsigned long value, unsigned base)
{
    char digits[32];
    int pos = sizeof(digits);
    do {
        digits[--pos] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0 && pos > 0);
    const ssize_t ignored = write(fd, digits + pos, sizeof(digits) - pos);
    (void)ignored;
}

} // namespace

void WriteMiniDump(const char* path, int signalNumber, const siginfo_t* info)
{
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    WriteText(fd, "Welo crash report\nsignal: ");
    WriteNumber(fd, static_cast<unsigned long>(signalNumber), 10);
    WriteText(fd, "\naddress: 0x");
    WriteNumber(fd, reinterpret_cast<unsigned long>(info ? info->si_addr : nullptr), 16);
    WriteText(fd, "\npid: ");
    WriteNumber(fd, static_cast<unsigned long>(getpid()), 10);
    WriteText(fd, "\nbacktrace:\n");
    void* frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, fd);
    close(fd);
}

void CrashDumpFilter(int signalNumber, siginfo_t* info, void*)
{
    WriteMiniDump("Test.dmp", signalNumber, info);
    // The handler was installed with SA_RESETHAND: the default action now ends the process.
    raise(signalNumber);
}

void InstallCrashDumpFilter()
{
    // backtrace() loads libgcc lazily on first use, which must not happen inside the handler.
    void* warmUp[1];
    backtrace(warmUp, 1);

    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_sigaction = CrashDumpFilter;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int sig : kFatalSignals)
        sigaction(sig, &action, nullptr);
}
