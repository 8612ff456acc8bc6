// One DDNS lookup round trip on the loopback address (connect, query, answer, close), against
// the test server; prints the first lookup (which loads the settings) and the spread of 1000.
#include "CDdnsClient.h"
#include "CGlobalContext.h"
#include "DdnsServerProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int kLookups = 1000;

bool WriteUserConfig(const QString& root, quint16 port)
{
    QDir(root).mkpath("bin");
    QDir(root).mkpath("User");
    QFile config(root + "/User/Config.ini");
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write("[DDNS]\nServerIP=127.0.0.1\nServerPort=" + QByteArray::number(port) + "\n");
    return true;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    DdnsServerProcess server;
    if (!server.Start({"--device", "cam1=203.0.113.7,0,0,8000,0"})) {
        std::fprintf(stderr, "cannot start the test server: %s\n", qPrintable(server.ErrorText()));
        return 1;
    }
    QTemporaryDir root;
    if (!root.isValid() || !WriteUserConfig(root.path(), server.Port()))
        return 1;
    CGlobalContext::CreateInstance(root.path() + "/bin");

    CDdnsClient* client = CDdnsClient::GetInstance();
    DDNS_DEVICE_RECORD record{};
    int error = 0;
    QElapsedTimer timer;
    timer.start();
    if (!client->QueryDevice("cam1", record, error))
        return 1;
    std::printf("first lookup (loads settings): %8.1f us\n", timer.nsecsElapsed() / 1e3);

    std::vector<qint64> times_ns;
    for (int i = 0; i < kLookups; ++i) {
        timer.restart();
        if (!client->QueryDevice("cam1", record, error))
            return 1;
        times_ns.push_back(timer.nsecsElapsed());
    }
    std::sort(times_ns.begin(), times_ns.end());
    std::printf("lookup round trip over %d:  median %.1f us, 99th %.1f us, max %.1f us\n", kLookups,
                times_ns[kLookups / 2] / 1e3, times_ns[kLookups * 99 / 100] / 1e3, times_ns.back() / 1e3);
    CGlobalContext::ReleaseInstance();
    return 0;
}
