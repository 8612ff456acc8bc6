// Restoring the last run's live windows, headless, against the device simulator with the login
// and live-view modules, the main window's pump and the renderer: a preview.xml of 64 windows on
// four devices of 16 channels, read by the main window's start-up restore. Printed: the time the
// restore takes (goal under 300 ms) and from the devices' logins to all 64 windows drawing
// through the first live-view page's 1 s reconnect timer (goal under 5 s).
//
//   bench_restore

#include "BenchGoal.h"
#include "CDataCenter.h"
#include "CGuiCenter.h"
#include "CLiveViewWidget.h"
#include "DemoDevicesConfig.h"
#include "DeviceStatus.h"
#include "LivePageSimRig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <cstdio>

namespace {

// Adds four simulated devices of 16 channels, writes a preview.xml that gives each of 64 windows
// its own channel, and times the main window restoring it. Start prepares the devices, the page
// factory and the file, Restore takes the times, and Stop closes the windows and shuts the rig
// down. The device ids obtained in Start tie the steps together: they are written into the file
// and later polled for their login state. The waits run the Qt event loop, so the restore can go
// on while the conditions are checked.
constexpr int kDevices = 4;
constexpr int kChannels = 16;
constexpr int kWindows = kDevices * kChannels;
// Normal split index 9: 64 windows.
constexpr int kSixtyFourWindows = 9;
constexpr int kWait_ms = 120000;

// Restore depends on what Start leaves behind: the ids, the page factory, the context's settings
// and the file on disk.
class Bench
{
public:
    bool Start();
    bool Restore();
    void Stop();

private:
    CPlayWndInfo* Wnd(int index) const { return m_sim.Context()->GetLiveWndInfo(0, index); }
    int DrawingWindows() const;
    bool AllLoggedIn() const;
    bool WritePreview() const;

    LivePageSimRig m_sim;
    // An entry stays 0 until its device is added; Start treats 0 as failure.
    int m_devIds[kDevices] = {};
};

// A window counts only if it draws and is not marked as reconnecting, so one still waiting for its
// device is left out whatever it shows.
int Bench::DrawingWindows() const
{
    int drawing = 0;
    for (int index = 0; index < kWindows; ++index)
        drawing += m_sim.Draws(Wnd(index)->m_pWnd) && Wnd(index)->m_bReconnecting == 0 ? 1 : 0;
    return drawing;
}

// Reads the current status on each call, so a device that drops out again makes the answer false.
bool Bench::AllLoggedIn() const
{
    for (const int devId : m_devIds) {
        if (CDataCenter::GetInstance()->GetDeviceStatus(devId) != DEVICE_LOGGED_IN)
            return false;
    }
    return true;
}

bool Bench::WritePreview() const
{
    QByteArray file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<preview><monitor ScreenNumber=\"" +
                      QByteArray::number(kSixtyFourWindows) + "\" bProj=\"0\" ProjName=\"\">";
    for (int index = 0; index < kWindows; ++index) {
        // Windows are dealt out device by device: window 37 gets the device at index 37 / 16 = 2
        // and channel 37 % 16 = 5.
        file += QStringLiteral("<Wnd WndNo=\"%1\" RealPlayType=\"2\" DevID=\"%2\" ChannelNo=\"%3\" PlayStatus=\"1\" "
                               "ShowType=\"0\" NerverFocus=\"0\"/>")
                    .arg(index)
                    .arg(m_devIds[index / kChannels])
                    .arg(index % kChannels)
                    .toUtf8();
    }
    file += "</monitor></preview>";
    QFile preview(m_sim.Context()->m_strOrgPath + QStringLiteral("/preview.xml"));
    // A short write counts as failure. The file is closed when preview goes out of scope on
    // return, so its buffered content is written out before the restore reads it.
    return preview.open(QIODevice::WriteOnly | QIODevice::Truncate) && preview.write(file) == file.size();
}

bool Bench::Start()
{
    if (!m_sim.Start(DemoDevicesConfig(kDevices, kChannels))) {
        std::fprintf(stderr, "the simulator or the SDKs did not start\n");
        return false;
    }
    // Set before LoadPreview, so a live-view page created through it already has its size and is
    // shown. The bench keeps no pointer to the page; Stop asks CGuiCenter for it.
    CGuiCenter::SetPageFactory(TAB_LIVEVIEW, [](int slot) {
        auto* page = new CLiveViewWidget(slot);
        page->resize(1280, 800);
        page->show();
        return page;
    });
    for (int i = 0; i < kDevices; ++i) {
        // Names and simulator ids count from 1 while the array counts from 0: index 0 holds the id
        // of demo1. The temporary behind constData() lives until the call returns.
        m_devIds[i] = m_sim.AddDevice(QStringLiteral("demo%1").arg(i + 1).toUtf8().constData(), i + 1, "demo");
        if (m_devIds[i] == 0)
            return false;
    }
    CGlobalContext* const context = m_sim.Context();
    context->m_nInitPage = 0;
    context->m_bRecoverPreview = true;
    // Written last, because the file needs the ids that AddDevice returned.
    if (!WritePreview()) {
        std::fprintf(stderr, "preview.xml could not be written\n");
        return false;
    }
    return true;
}

bool Bench::Restore()
{
    QElapsedTimer clock;
    clock.start();
    m_sim.Rig()->Window()->LoadPreview();
    // Taken as soon as LoadPreview returns, so it covers only the work done inside that call, not
    // logins or pictures that come later. Microseconds keep the fraction for the printed
    // milliseconds.
    const qint64 applied_us = clock.nsecsElapsed() / 1000;
    if (!QTest::qWaitFor([this] { return AllLoggedIn(); }, kWait_ms)) {
        std::fprintf(stderr, "the devices did not log in\n");
        return false;
    }
    const qint64 loggedIn_ms = clock.elapsed();
    if (!QTest::qWaitFor([this] { return DrawingWindows() == kWindows; }, kWait_ms)) {
        std::fprintf(stderr, "only %d of %d windows play\n", DrawingWindows(), kWindows);
        return false;
    }
    // The clock is never restarted, so the drawing time is a difference: logins complete at 400 ms
    // and all windows drawing at 1600 ms would give 1200 ms.
    const qint64 drawing_ms = clock.elapsed();
    std::printf("restore: preview.xml of %d windows on %d devices\n", kWindows, kDevices);
    std::printf("  applying it:                   %.1f ms (goal under 300 ms)\n", applied_us / 1000.0);
    // The devices were logged in before the restore, which puts them on the login list again.
    std::printf("  restore to the last login:     %lld ms\n", static_cast<long long>(loggedIn_ms));
    std::printf("  last login to all %d drawing: %lld ms (goal under 5000 ms)\n", kWindows,
                static_cast<long long>(drawing_ms - loggedIn_ms));
    PrintGoalBelow("restore_apply_64", applied_us / 1000.0, "ms", 300);
    PrintGoalBelow("restore_login_to_64_drawing", drawing_ms - loggedIn_ms, "ms", 5000);
    return true;
}

void Bench::Stop()
{
    // The cast gives null if there is no page in slot 0 or it is of another type; there is then
    // nothing to close.
    if (auto* page = qobject_cast<CLiveViewWidget*>(CGuiCenter::GetInstance()->GetLiveViewWidget(0))) {
        page->slot_closeAllWnd();
        // Lets the windows finish closing while the simulator still runs. A timeout is reported
        // but does not stop the shutdown.
        if (!QTest::qWaitFor([this] { return DrawingWindows() == 0; }, kWait_ms))
            std::fprintf(stderr, "%d windows still drew after closing all\n", DrawingWindows());
    }
    // CGuiCenter is reached through a global instance, so the factory is taken back here instead
    // of staying registered beyond this bench.
    CGuiCenter::SetPageFactory(TAB_LIVEVIEW, nullptr);
    m_sim.Stop();
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before QApplication is constructed, which is when Qt chooses its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench bench;
    // A failed Start skips Restore, but Stop still runs and the exit code becomes 1.
    const bool ok = bench.Start() && bench.Restore();
    bench.Stop();
    return ok ? 0 : 1;
}
