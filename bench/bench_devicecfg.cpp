// The configuration page's host against the device simulator: 200 get callbacks (each a
// configuration request through the hub, the configuration module and NySDK, and the wait for
// its reply), and the delay from an SDK thread's upgrade-progress call to the library's progress
// bar on the GUI thread.

#include "BenchTiming.h"
#include "CConfigureMdl.h"
#include "CDataCenter.h"
#include "CDeviceConfig.h"
#include "CGuiCenter.h"
#include "CLoginDeviceMdl.h"
#include "CSubRemoteCfg.h"
#include "ConfigureTypes.h"
#include "DeviceRef.h"
#include "FixedText.h"
#include "LoginSdkEnvironment.h"
#include "MainWindowRig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QSignalSpy>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

const QByteArray kSimConfig = R"({"control_port": 0, "devices": [
  {"id": 1, "name": "one", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 4}]})";
constexpr int kGets = 200;
constexpr int kProgressCalls = 100;

bool WaitFor(const std::function<bool()>& done, int limit_ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limit_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

void Report(const char* what, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const double p95 = values.empty() ? 0 : values[std::min(values.size() - 1, values.size() * 95 / 100)];
    std::printf("%s: median %.2f ms, 95th percentile %.2f ms, maximum %.2f ms (%zu calls)\n", what, Median(values),
                p95, values.empty() ? 0 : values.back(), values.size());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LoginSdkEnvironment sdk;
    if (!sdk.Start(kSimConfig)) {
        std::fprintf(stderr, "the simulator or the SDKs did not start\n");
        return 1;
    }
    CSdkManager* manager = sdk.Manager();
    MainWindowRig rig(MainWindowParts{},
                      MainWindowRig::Modules{
                          {MODULE_LOGINDEVICE,
                           [manager](CProcessBase* router) { return new CLoginDeviceMdl(router, manager, nullptr); }},
                          {MODULE_CONFIGURE,
                           [manager](CProcessBase* router) { return new CConfigureMdl(router, manager); }}});
    // The tree lists only the devices the user may configure.
    rig.Context()->m_nUserRights = 0xFFFF;
    CGuiCenter::SetPageFactory(TAB_DEVICECFG, [](int) -> QWidget* { return new CDeviceConfig; });
    auto* page = dynamic_cast<CDeviceConfig*>(CGuiCenter::GetInstance()->GetDeviceConfig());
    page->resize(900, 600);
    page->show();

    DEVICEINFO device;
    CopyFixedText(device.DevName, "sim");
    CopyFixedText(device.Adress, "127.0.0.1");
    CopyFixedText(device.UserName, "admin");
    CopyFixedText(device.PassWord, "good");
    device.Port = sdk.DevicePort(1);
    QSignalSpy added(rig.Window(), &FatherTabWidget::sig_AddDevice);
    rig.Window()->AddDevice(device);
    const int devId = added.isEmpty() ? 0 : static_cast<int>(added.at(0).at(0).toLongLong());
    const auto loggedIn = [devId] {
        const DeviceRef record(CDataCenter::GetInstance()->GetDevice(devId));
        return record && record->LoginHandle != 0;
    };
    if (!WaitFor(loggedIn, 20000)) {
        std::fprintf(stderr, "the device did not log in\n");
        return 1;
    }
    CSubRemoteCfg* host = page->Host();
    // The tree takes a device in once its login is announced, a little after the store has it.
    if (!WaitFor([&] { return page->SelectDevice(devId), host->BoundDevice() == devId; }, 20000)) {
        std::fprintf(stderr, "the page did not bind the device\n");
        return 1;
    }

    std::vector<double> gets;
    int failed = 0;
    for (int i = 0; i < kGets; ++i) {
        char options[kConfigureOptionsBytes] = {};
        const BenchClock::time_point start = BenchClock::now();
        const int result = CSubRemoteCfg::GetParamCallback(CONFIGURE_OPTIONS, -1, 0, options,
                                                           reinterpret_cast<unsigned long>(host), 0);
        gets.push_back(MillisecondsSince(start));
        failed += result != 0;
    }
    Report("get callback through the host", gets);
    std::printf("failed gets: %d\n", failed);

    // The progress path: the host's progress record as the configuration module hands it to
    // the SDK, called from a thread of its own.
    const int hostKey = host->HostKey();
    auto* bar = page->findChild<QProgressBar*>(QStringLiteral("upgradeProgress"));
    int login = 0;
    {
        const DeviceRef record(CDataCenter::GetInstance()->GetDevice(devId));
        login = record->LoginHandle;
    }
    std::atomic<long long> sent_ns{0};
    std::vector<double> delays;
    QObject::connect(bar, &QProgressBar::valueChanged, [&] {
        const auto now = BenchClock::now().time_since_epoch();
        delays.push_back(static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() -
                                             sent_ns.load()) /
                         1e6);
    });
    for (int i = 0; i < kProgressCalls; ++i) {
        const int percent = 1 + i % 99;
        std::thread([&sent_ns, login, percent, hostKey] {
            sent_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(BenchClock::now().time_since_epoch()).count();
            CSubRemoteCfg::UpgradePosCallback(login, 0, percent, 0,
                                              reinterpret_cast<void*>(static_cast<intptr_t>(hostKey)));
        }).join();
        const size_t before = delays.size();
        WaitFor([&] { return delays.size() > before; }, 5000);
    }
    Report("progress call to Configure_UpgradePos", delays);
    return 0;
}
