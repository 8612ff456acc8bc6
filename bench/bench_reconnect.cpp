// Reconnection and region zoom of a live-view page, headless, against the device simulator with
// the login and live-view modules, the main window's pump and the renderer:
//
// 1. 64 windows of page 0 play the channels of four devices of 16 channels each; the four go
//    offline, the windows wait, and the four come back online. Printed: the time from the online
//    commands to the last of the four logins, and from that login to all 64 windows drawing
//    again through the page's 1 s reconnect timer (goal under 5 s).
// 2. A region drag held for 10 s on a live window in zoom mode: the rectangle reports the grid
//    made (one message 169 each, about 200), and how long after the release the GUI thread's
//    event queue was empty (goal within 100 ms).
//
//   bench_reconnect [--hold S]

#include "BenchGoal.h"
#include "CDataCenter.h"
#include "CDeviceHandle.h"
#include "CLiveViewWidget.h"
#include "CMosaiq.h"
#include "DemoDevicesConfig.h"
#include "DeviceStatus.h"
#include "LivePageSimRig.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

constexpr int kDevices = 4;
constexpr int kChannels = 16;
constexpr int kWindows = kDevices * kChannels;
constexpr int kWait_ms = 120000;

class Bench
{
public:
    bool Start();
    bool Reconnect();
    bool RegionDrag(int hold_s);
    void Stop();

private:
    CPlayWndInfo* Wnd(int index) const { return m_sim.Context()->GetLiveWndInfo(0, index); }
    bool Draws(int index) const { return m_sim.Draws(Wnd(index)->m_pWnd); }
    int DrawingWindows() const;
    bool AllLoggedIn() const;

    LivePageSimRig m_sim;
    std::unique_ptr<CLiveViewWidget> m_page;
    int m_devIds[kDevices] = {};
};

int Bench::DrawingWindows() const
{
    int drawing = 0;
    for (int index = 0; index < kWindows; ++index)
        drawing += Draws(index) && Wnd(index)->m_bReconnecting == 0 ? 1 : 0;
    return drawing;
}

bool Bench::AllLoggedIn() const
{
    for (const int devId : m_devIds) {
        if (CDataCenter::GetInstance()->GetDeviceStatus(devId) != DEVICE_LOGGED_IN)
            return false;
    }
    return true;
}

bool Bench::Start()
{
    if (!m_sim.Start(DemoDevicesConfig(kDevices, kChannels))) {
        std::fprintf(stderr, "the simulator or the SDKs did not start\n");
        return false;
    }
    m_page = std::make_unique<CLiveViewWidget>(0);
    m_page->resize(1280, 800);
    m_page->show();
    m_page->setPageNum(kWindows);

    for (int i = 0; i < kDevices; ++i) {
        m_devIds[i] = m_sim.AddDevice(QStringLiteral("demo%1").arg(i + 1).toUtf8().constData(), i + 1, "demo");
        if (m_devIds[i] == 0)
            return false;
    }
    if (!QTest::qWaitFor([this] { return AllLoggedIn(); }, kWait_ms)) {
        std::fprintf(stderr, "the devices did not log in\n");
        return false;
    }
    for (int index = 0; index < kWindows; ++index)
        CDeviceHandle::GetInstance()->OpenRealPlay(m_devIds[index / kChannels], index % kChannels, 2, index, 1);
    if (!QTest::qWaitFor([this] { return DrawingWindows() == kWindows; }, kWait_ms)) {
        std::fprintf(stderr, "only %d of %d windows play\n", DrawingWindows(), kWindows);
        return false;
    }
    return true;
}

bool Bench::Reconnect()
{
    for (int id = 1; id <= kDevices; ++id)
        m_sim.Control(QStringLiteral("offline %1").arg(id));
    const auto allWaiting = [this] {
        for (int index = 0; index < kWindows; ++index) {
            if (Wnd(index)->m_bReconnecting == 0)
                return false;
        }
        return true;
    };
    if (!QTest::qWaitFor(allWaiting, kWait_ms)) {
        std::fprintf(stderr, "the windows did not all wait for their devices\n");
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    for (int id = 1; id <= kDevices; ++id)
        m_sim.Control(QStringLiteral("online %1").arg(id));
    if (!QTest::qWaitFor([this] { return AllLoggedIn(); }, kWait_ms)) {
        std::fprintf(stderr, "the devices did not log in again\n");
        return false;
    }
    const qint64 loggedIn_ms = clock.elapsed();
    if (!QTest::qWaitFor([this] { return DrawingWindows() == kWindows; }, kWait_ms)) {
        std::fprintf(stderr, "only %d of %d windows play again\n", DrawingWindows(), kWindows);
        return false;
    }
    const qint64 drawing_ms = clock.elapsed();
    // The timer's state is printed below; a timer still running is the finding, not a failure here.
    (void)QTest::qWaitFor([this] { return !m_page->IsReconnectTimerActive(); }, kWait_ms);
    std::printf("reconnect: %d windows on %d devices\n", kWindows, kDevices);
    std::printf("  online commands to the last login: %lld ms\n", static_cast<long long>(loggedIn_ms));
    std::printf("  last login to all %d drawing:      %lld ms (goal under 5000 ms)\n", kWindows,
                static_cast<long long>(drawing_ms - loggedIn_ms));
    PrintGoalBelow("reconnect_login_to_64_drawing", drawing_ms - loggedIn_ms, "ms", 5000);
    std::printf("  reconnect timer stopped:           %s\n", m_page->IsReconnectTimerActive() ? "no" : "yes");
    return true;
}

bool Bench::RegionDrag(int hold_s)
{
    constexpr int kIndex = 0;
    m_page->setPageNum(1);
    m_sim.Context()->m_nActiveLiveWnd[0] = kIndex;
    m_page->RunWindowMenu(3); // region zoom
    auto* const label = static_cast<QWidget*>(m_page->Grid()->GetHWND(kIndex));
    QApplication::processEvents();
    QSignalSpy reports(m_page->Grid(), &CMosaiq::sig_RectanglePoint);
    const QPoint start(label->width() / 4, label->height() / 4);
    const QPoint end(label->width() * 3 / 4, label->height() * 3 / 4);
    QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, start);
    QMouseEvent move(QEvent::MouseMove, end, label->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(label, &move);
    QTest::qWait(hold_s * 1000);
    QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, end);
    // The release's own reports, then an event posted behind everything queued so far.
    QElapsedTimer clock;
    clock.start();
    bool drained = false;
    QMetaObject::invokeMethod(
        m_page.get(), [&drained] { drained = true; }, Qt::QueuedConnection);
    while (!drained)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    const qint64 drained_us = clock.nsecsElapsed() / 1000;
    // The drag's reports less the closing pair of null points.
    const int dragged = int(reports.count()) - 1;
    std::printf("region drag of %d s: %d rectangle reports (messages 169), about %d expected\n", hold_s, dragged,
                hold_s * 20);
    std::printf("  GUI event queue empty %.1f ms after the release (goal within 100 ms)\n", drained_us / 1000.0);
    PrintGoalAtMost("reconnect_zoom_drag_queue_drained", drained_us / 1000.0, "ms", 100);
    return dragged > 0;
}

void Bench::Stop()
{
    if (m_page)
        m_page->slot_closeAllWnd();
    const bool stopped = QTest::qWaitFor(
        [this] {
            for (int index = 0; index < kWindows; ++index) {
                if (Draws(index))
                    return false;
            }
            return true;
        },
        kWait_ms);
    if (!stopped)
        std::fprintf(stderr, "some windows still drew after closing all\n");
    m_page.reset();
    m_sim.Stop();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption holdOption(QStringLiteral("hold"), QStringLiteral("Seconds the region drag is held."),
                                  QStringLiteral("S"), QStringLiteral("10"));
    parser.addOption(holdOption);
    parser.process(app);

    Bench bench;
    bool ok = bench.Start() && bench.Reconnect() && bench.RegionDrag(parser.value(holdOption).toInt());
    bench.Stop();
    return ok ? 0 : 1;
}
