#include "CrashDumpFilter.h"
#include "StartupSequence.h"
#include "TerminationSignals.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InstallCrashDumpFilter();
    TerminationSignals quitOnSignal;
    return RunStartup(app, QCoreApplication::applicationDirPath());
}
