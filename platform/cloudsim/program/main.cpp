// CorvCloudSim: the simulated IoT cloud of the cloud-streaming SDK on 127.0.0.1.
//   CorvCloudSim --config cloud.json --cert server.pem --key server.key --login-key login.key
//                [--port N] [--control N] [--mqtt-port N --mqtt-user U --mqtt-password-file F] [--exit-on-eof]
// Prints "PORT <https> CONTROL <control>" once it listens.

#include "CloudSimConfig.h"
#include "CloudSimMqtt.h"
#include "CloudSimServer.h"
#include "SimLoginKey.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QSslKey>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Builds the server's TLS settings from the two PEM files. *tls is written only after both have
// been read; on failure it stays as it was and *error names the cause.
bool LoadTls(const QString& certPath, const QString& keyPath, QSslConfiguration* tls, QString* error)
{
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certPath, QSsl::Pem);
    QFile keyFile(keyPath);
    if (chain.isEmpty() || !keyFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the certificate %1 or the key %2").arg(certPath, keyPath);
        return false;
    }
    const QByteArray pem = keyFile.readAll();
    // QSslKey has to be told the algorithm and comes out null when the PEM holds another one, so
    // EC is tried first and RSA second.
    QSslKey key(pem, QSsl::Ec, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(pem, QSsl::Rsa, QSsl::Pem);
    if (key.isNull()) {
        *error = QStringLiteral("%1 holds no EC or RSA private key").arg(keyPath);
        return false;
    }
    *tls = QSslConfiguration::defaultConfiguration();
    tls->setLocalCertificateChain(chain);
    tls->setPrivateKey(key);
    // Clients are not asked for a certificate of their own.
    tls->setPeerVerifyMode(QSslSocket::VerifyNone);
    return true;
}

} // namespace

// Exit code 2 means a required option is missing, 1 that a file could not be loaded or a part did
// not start; otherwise the code is the event loop's.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"config", "Cloud description (JSON).", "file"});
    parser.addOption({"cert", "Server certificate chain (PEM).", "file"});
    parser.addOption({"key", "Server private key (PEM).", "file"});
    parser.addOption({"login-key", "The login service's RSA private key (PEM).", "file"});
    parser.addOption({"port", "HTTPS port (0: any free one).", "port", "0"});
    parser.addOption({"control", "Control port (0: any free one).", "port", "0"});
    parser.addOption({"mqtt-port", "The account link's MQTT broker on 127.0.0.1, joined as the cloud.", "port"});
    parser.addOption({"mqtt-user", "User name on the broker.", "name"});
    parser.addOption({"mqtt-password-file", "File holding the password on the broker.", "file"});
    parser.addOption({"exit-on-eof", "End when standard input closes."});
    parser.process(app);
    if (!parser.isSet("config") || !parser.isSet("cert") || !parser.isSet("key") || !parser.isSet("login-key")) {
        std::fprintf(stderr, "CorvCloudSim: --config, --cert, --key and --login-key are needed\n");
        return 2;
    }

    QString error;
    CloudSimConfig config;
    SimLoginKey loginKey;
    QSslConfiguration tls;
    // The chain stops at the first step that fails, so error holds that step's message.
    if (!CloudSimConfig::Load(parser.value("config"), &config, &error) ||
        !loginKey.Load(parser.value("login-key"), &error) ||
        !LoadTls(parser.value("cert"), parser.value("key"), &tls, &error)) {
        std::fprintf(stderr, "CorvCloudSim: %s\n", qPrintable(error));
        return 1;
    }
    // A client that vanishes mid-write must not end the simulator.
    std::signal(SIGPIPE, SIG_IGN);
    // config, loginKey and tls are declared earlier and so outlive the server, which is built from
    // them.
    CloudSimServer server(config, loginKey, tls);
    // Text that is no number converts to 0 and so asks for any free port.
    if (!server.Start(quint16(parser.value("port").toUInt()), quint16(parser.value("control").toUInt()), &error)) {
        std::fprintf(stderr, "CorvCloudSim: %s\n", qPrintable(error));
        return 1;
    }
    CloudSimMqtt mqtt(config);
    if (parser.isSet("mqtt-port")) {
        QFile passwordFile(parser.value("mqtt-password-file"));
        // Trimming drops the line end that editors leave after the password.
        const QString password = passwordFile.open(QIODevice::ReadOnly)
                                     ? QString::fromUtf8(passwordFile.readAll()).trimmed()
                                     : QString();
        if (!mqtt.Start(quint16(parser.value("mqtt-port").toUInt()), parser.value("mqtt-user"), password, &error)) {
            std::fprintf(stderr, "CorvCloudSim: %s\n", qPrintable(error));
            return 1;
        }
        // Handed over only once Start has succeeded; without --mqtt-port the server gets no link
        // at all.
        server.SetMqtt(&mqtt);
    }
    // The ports are read back from the server because 0 lets the system choose. Printed after the
    // broker link is up, so a reader of this line can begin at once.
    std::printf("PORT %u CONTROL %u\n", server.HttpsPort(), server.ControlPort());
    // Standard output into a pipe is buffered in full, so without the flush a waiting parent
    // process would not see the line.
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    // A new notifier starts enabled; without the option it is switched off and standard input
    // stays unread.
    input.setEnabled(parser.isSet("exit-on-eof"));
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input] {
        char discard[256];
        // 0 is the end of input and a negative value an error; both end the program. Input that
        // does arrive is thrown away, or the notifier would keep firing for it.
        if (read(STDIN_FILENO, discard, sizeof(discard)) <= 0) {
            // A closed input stays readable, so the notifier would fire again until the loop ends.
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    return app.exec();
}
