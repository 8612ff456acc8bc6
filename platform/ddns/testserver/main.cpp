// ddns_test_server [--listen ADDRESS] [--port N] [--device ID=ADDRESS,P132,P140,P144,P148]...
//                  [--silent ID]...
// Listens on a loopback address (127.0.0.1 by default) and prints "PORT <n>" once it listens;
// port 0 (the default) takes a free port. Ends when its standard input is closed, so it never
// outlives the test that started it.
#include "DdnsTestServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption listenOption("listen", "Loopback address to listen on.", "address", "127.0.0.1");
    const QCommandLineOption portOption("port", "Port, 0 for a free one.", "port", "0");
    const QCommandLineOption deviceOption("device", "A known device.", "ID=ADDRESS,P132,P140,P144,P148");
    const QCommandLineOption silentOption("silent", "A device whose queries are never answered.", "ID");
    parser.addOptions({listenOption, portOption, deviceOption, silentOption});
    parser.addHelpOption();
    parser.process(app);

    DdnsTestServer server;
    for (const QString& entry : parser.values(deviceOption)) {
        if (!server.AddDevice(entry)) {
            std::fprintf(stderr, "malformed device entry: %s\n", qPrintable(entry));
            return 2;
        }
    }
    for (const QString& id : parser.values(silentOption))
        server.AddSilentDevice(id);

    const QHostAddress address(parser.value(listenOption));
    if (!address.isLoopback()) {
        std::fprintf(stderr, "only loopback addresses are served\n");
        return 2;
    }
    if (!server.Listen(address, static_cast<quint16>(parser.value(portOption).toUInt()))) {
        std::fprintf(stderr, "cannot listen on %s\n", qPrintable(parser.value(listenOption)));
        return 1;
    }
    std::printf("PORT %u\n", server.Port());
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input] {
        char discard[256];
        if (read(STDIN_FILENO, discard, sizeof(discard)) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    return app.exec();
}
