#include "CrashDumpFilter.h"
#include "HeapSettings.h"
#include "QtMessageRoute.h"
#include "StartupSequence.h"
#include "TerminationSignals.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    LimitFreedHeapMemoryKept();
    // Traces and warnings go to the log file, not the terminal the client was started from.
    InstallQtMessageRoute();
    QApplication app(argc, argv);
    InstallCrashDumpFilter();
    TerminationSignals quitOnSignal;
    return RunStartup(app, QCoreApplication::applicationDirPath());
}
