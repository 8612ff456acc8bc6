// How long a login request for a healthy device takes while the relogin list holds many devices
// whose logins always fail slowly (they accept the connection and never answer, so each attempt
// lasts NySDK's whole login wait). A request must not wait behind those attempts.

#include "BenchTiming.h"
#include "CLoginDeviceMdl.h"
#include "CNetSdkApi.h"
#include "CSdkManager.h"
#include "LoginHubFixture.h"
#include "LoginSdkEnvironment.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kFailingDevices = 500;
constexpr int kTrials = 7;

// A port on 127.0.0.1 that takes connections into its backlog and never answers.
class SilentPort
{
public:
    SilentPort()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(m_socket, 64) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~SilentPort()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    int Port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    LoginSdkEnvironment sdks;
    if (!sdks.Start(R"({"devices": [{"id": 1, "port": 0, "password": "good", "analog_channels": 4}]})")) {
        std::fprintf(stderr, "simulator or NySDK did not start\n");
        return 1;
    }
    std::vector<std::unique_ptr<SilentPort>> silentPorts;
    for (int i = 0; i < kFailingDevices; ++i)
        silentPorts.push_back(std::make_unique<SilentPort>());

    LoginHubFixture hub(sdks.Manager(), {}, LoginHubFixture::ModuleClock::Wall);
    for (const auto& port : silentPorts) {
        const int deviceId = hub.AddDevice(LoginHubFixture::DirectDevice(port->Port()));
        hub.Notify(MSG_LOGIN_ADD_DEVICE, deviceId);
    }
    const int healthy = hub.AddDevice(LoginHubFixture::DirectDevice(sdks.DevicePort(1)));
    hub.Settle();
    // Let the relogin worker get into its first failing attempts.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    std::vector<double> answers_ms;
    for (int trial = 0; trial < kTrials; ++trial) {
        const BenchClock::time_point start = BenchClock::now();
        const int result = hub.Request(MSG_LOGIN_DEVICE, healthy);
        answers_ms.push_back(MillisecondsSince(start));
        if (result != 0) {
            std::fprintf(stderr, "login request answered %d\n", result);
            return 1;
        }
        hub.Notify(MSG_LOGOUT_DEVICE, healthy);
        hub.Settle();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    std::sort(answers_ms.begin(), answers_ms.end());

    // What one of the failing attempts costs, which a request would wait out behind a lock held
    // across it.
    DEVLOGININFO info{};
    int error = 32;
    const BenchClock::time_point attemptStart = BenchClock::now();
    sdks.Manager()->GetNetSdk(0)->Brav_LoginDevice("127.0.0.1", silentPorts.front()->Port(), "admin", "good", &info,
                                                   &error, 0);
    const double attempt_ms = MillisecondsSince(attemptStart);

    std::printf("failing devices on the relogin list: %d; one failing attempt lasts %.0f ms\n", kFailingDevices,
                attempt_ms);
    std::printf("login request for a healthy device answered in: median %.1f ms, max %.1f ms (%d trials)\n",
                answers_ms[answers_ms.size() / 2], answers_ms.back(), kTrials);
    return 0;
}
