// NyDeviceSim: serves simulated devices on 127.0.0.1, or sends one control command to a
// running simulator.
//   NyDeviceSim --config devices.json
//   NyDeviceSim --control <port> alarm 1 0 motion on

#include "SimConfig.h"
#include "SimServer.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QCoreApplication>
#include <QHostAddress>
#include <QStringList>
#include <QTcpSocket>
#include <csignal>
#include <cstdio>

namespace {

// Applies to the connection and to each single wait for data, not to the exchange as a whole.
constexpr int kControlWait_ms = 5000;

int Usage()
{
    std::fprintf(stderr, "usage: NyDeviceSim --config <file.json>\n"
                         "       NyDeviceSim --control <port> <command> [arguments...]\n");
    return 2;
}

// Sends the command as one line and prints the one line that answers it. The socket's blocking
// waits do the work, so no event loop has to run. The exit status is 0 only for an answer that
// starts with "OK".
int SendControl(quint16 port, const QString& command)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(kControlWait_ms)) {
        std::fprintf(stderr, "cannot reach the simulator on 127.0.0.1:%u\n", port);
        return 1;
    }
    socket.write(command.toUtf8() + '\n');
    // An answer may arrive in pieces, so the loop goes on until a whole line is buffered. The wait
    // also sends what write has only queued.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kControlWait_ms)) {
            std::fprintf(stderr, "no answer\n");
            return 1;
        }
    }
    const QByteArray answer = socket.readLine().trimmed();
    std::printf("%s\n", answer.constData());
    return answer.startsWith("OK") ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Four arguments are the least: program, option, port and one command word. The remaining
    // words are joined again with single spaces, for example "alarm 1 0 motion on".
    if (arguments.size() >= 4 && arguments[1] == QLatin1String("--control")) {
        bool ok = false;
        const int port = arguments[2].toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return Usage();
        return SendControl(static_cast<quint16>(port), arguments.mid(3).join(QLatin1Char(' ')));
    }
    if (arguments.size() != 3 || arguments[1] != QLatin1String("--config"))
        return Usage();

    SimConfig config;
    QString error;
    if (!SimConfig::Load(arguments[2], &config, &error)) {
        std::fprintf(stderr, "NyDeviceSim: %s\n", qPrintable(error));
        return 1;
    }
    // The encoder's statistics per clip are noise in the simulator's output.
    av_log_set_level(AV_LOG_ERROR);
    // A client that vanishes mid-write must not end the simulator.
    std::signal(SIGPIPE, SIG_IGN);
    SimServer server(config);
    if (!server.Start(&error)) {
        std::fprintf(stderr, "NyDeviceSim: %s\n", qPrintable(error));
        return 1;
    }
    for (const QString& offline : server.NotStarted())
        std::fprintf(stderr, "NyDeviceSim: %s; that device stays offline\n", qPrintable(offline));
    std::fflush(stderr);
    std::printf("%s", qPrintable(server.ReadyReport()));
    // Standard output into a pipe is held in a buffer, and exec does not return until the
    // simulator quits. Without the flush, a starter waiting for "ready" would not see it.
    std::fflush(stdout);
    return app.exec();
}
