// Installs the crash filter, then dies of the signal named on the command line.
#include "CrashDumpFilter.h"

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>

// The fault is the point: the undefined-behaviour check would end the probe before the signal.
__attribute__((no_sanitize("undefined"))) static void WriteThroughNull()
{
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

int main(int argc, char* argv[])
{
    const rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    InstallCrashDumpFilter();
    const char* kind = argc > 1 ? argv[1] : "segv";
    if (strcmp(kind, "segv") == 0) {
        WriteThroughNull();
    } else if (strcmp(kind, "abort") == 0) {
        abort();
    } else if (strcmp(kind, "fpe") == 0) {
        raise(SIGFPE);
    } else if (strcmp(kind, "ill") == 0) {
        __builtin_trap();
    } else if (strcmp(kind, "bus") == 0) {
        raise(SIGBUS);
    }
    return 0;
}
