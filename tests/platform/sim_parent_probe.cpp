// Starts a device simulator as the benchmarks do, says its pid and control port on standard
// output, then waits to be ended from outside (a signal) or, with --exit, ends at once.
#include "DeviceSimProcess.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    DeviceSimProcess sim;
    if (!sim.Start(R"({"control_port": 0, "devices": [{"id": 1, "port": 0, "password": "p"}]})")) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    std::printf("simulator %lld control %u\n", static_cast<long long>(sim.Pid()), sim.ControlPort());
    std::fflush(stdout);
    if (app.arguments().contains(QStringLiteral("--exit")))
        return 0;
    return app.exec();
}
