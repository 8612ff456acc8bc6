// Vaultix3 stand-in: Vaultix3 <operator> TimeRecord|NoTimeRecord
#include "VaultixService.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

// Turns the command line and two environment variables into what the service is built with; a
// wrong argument count or mode word ends the program with 2 first.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's own name counts as the first argument, so two real ones make 3.
    if (args.size() != 3 || (args[2] != QLatin1String("TimeRecord") && args[2] != QLatin1String("NoTimeRecord"))) {
        std::fprintf(stderr, "usage: Vaultix3 <operator> TimeRecord|NoTimeRecord\n");
        return 2;
    }
    const QString organisation = QDir::cleanPath(app.applicationDirPath() + QStringLiteral("/../Organization"));
    const VaultixFault fault = FaultFromName(qEnvironmentVariable("VAULTIX3_FAULT"));
    bool portOk = false;
    quint16 port = quint16(qEnvironmentVariableIntValue("VAULTIX3_PORT", &portOk));
    // Unset or not a number.
    if (!portOk)
        port = 9800;

    VaultixService service(args[1], args[2] == QLatin1String("TimeRecord"), fault, organisation);
    if (!service.Start(port))
        return 1;
    return app.exec();
}
