// Reopening a saved view, headless, against the device simulator with the demo DVR (4 channels)
// and NVR (16 channels), the login and live-view modules, the main window's pump and the
// renderer: a view of 16 windows (the DVR's 4 channels and 12 of the NVR's) is opened from the
// view tree of a page once both devices are logged in. Printed: when each window drew its first
// picture after the double-click (goal: all 16 within 3 s); then the NVR's 16 channels opened from
// the organisation tree as an operator opens them, a double-click on each channel in turn, each
// filling the page's active window and moving it on to the next (goal: all 16 showing pictures
// within 1.5 s of the first double-click); then the time from dropping a channel of the
// organisation tree on a window to its first picture, the median of five drops.
//
//   bench_viewopen

#include "BenchGoal.h"
#include "BenchTiming.h"
#include "CDataCenter.h"
#include "CDeviceTreeWidget.h"
#include "CLiveViewWidget.h"
#include "CMosaiq.h"
#include "COrganizationswnd.h"
#include "CViewTreeWidget.h"
#include "DeviceStatus.h"
#include "DrawBackPair.h"
#include "LivePageSimRig.h"
#include "XMLViewInfo.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kWindows = 16;
constexpr int kDvrChannels = 4;
constexpr int kDrops = 5;
constexpr int kWait_ms = 120000;

std::array<std::atomic<int64_t>, kWindows> g_firstPicture_ns{};

// A decoding thread drew a picture into the window of that index.
void OnPicture(QPainter*, long index)
{
    int64_t none = 0;
    g_firstPicture_ns[size_t(index)].compare_exchange_strong(none, BenchClock::now().time_since_epoch().count());
}

const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "name": "Demo DVR", "port": 0, "user": "admin", "password": "demo", "class": 0, "analog_channels": 4},
    {"id": 2, "name": "Demo NVR", "port": 0, "user": "admin", "password": "demo", "class": 1, "analog_channels": 0,
     "digital_channels": 16}
  ]
})";

class Bench
{
public:
    bool Start();
    bool OpenView();
    bool OpenFromTree();
    bool DropToPicture();
    void Stop();

private:
    CPlayWndInfo* Wnd(int index) const { return m_sim.Context()->GetLiveWndInfo(0, index); }
    bool Draws(int index) const { return m_sim.Draws(Wnd(index)->m_pWnd); }
    bool NoneDraws() const;
    // Waits for windows [0, count) to draw, noting each one's first picture in ms after start;
    // the latest of them, or -1 when one never drew.
    double WaitFirstPictures(int count, BenchClock::time_point start, std::vector<double>& first_ms) const;
    // Has the decode channel that took the window call OnPicture for each picture drawn in it.
    void WatchPictures(int index) const;

    LivePageSimRig m_sim;
    std::unique_ptr<CLiveViewWidget> m_page;
    int m_dvr = 0;
    int m_nvr = 0;
};

bool Bench::NoneDraws() const
{
    for (int index = 0; index < CLiveViewWidget::WINDOWS; ++index) {
        if (Draws(index))
            return false;
    }
    return true;
}

bool Bench::Start()
{
    if (!m_sim.Start(kSimConfig)) {
        std::fprintf(stderr, "the simulator or the SDKs did not start\n");
        return false;
    }
    m_page = std::make_unique<CLiveViewWidget>(0);
    m_page->resize(1280, 800);
    m_page->show();
    m_page->SetReconnectInterval(100);
    m_dvr = m_sim.AddDevice("Demo DVR", 1, "demo");
    m_nvr = m_sim.AddDevice("Demo NVR", 2, "demo");
    if (m_dvr == 0 || m_nvr == 0) {
        std::fprintf(stderr, "the devices were not stored\n");
        return false;
    }
    const auto loggedIn = [this] {
        CDataCenter* const store = CDataCenter::GetInstance();
        return store->GetDeviceStatus(m_dvr) == DEVICE_LOGGED_IN && store->GetDeviceStatus(m_nvr) == DEVICE_LOGGED_IN;
    };
    if (!QTest::qWaitFor(loggedIn, kWait_ms)) {
        std::fprintf(stderr, "the devices did not log in\n");
        return false;
    }
    XMLViewInfo::AddGroup(QStringLiteral("Bench"));
    QMap<QString, QString> groups;
    XMLViewInfo::GetGroups(groups);
    VIEWINFO view;
    view.Groudid = groups.key(QStringLiteral("Bench"));
    view.Name = QStringLiteral("Sixteen");
    view.ScreenNumber = QString::number(kWindows);
    for (int index = 0; index < kWindows; ++index) {
        VIEWWNDINFO entry;
        entry.WndNo = QString::number(index);
        entry.RealPlayType = QStringLiteral("2");
        entry.DevID = QString::number(index < kDvrChannels ? m_dvr : m_nvr);
        entry.ChannelNo = QString::number(index < kDvrChannels ? index : index - kDvrChannels);
        entry.PlayStatus = QStringLiteral("1");
        entry.ShowType = QStringLiteral("0");
        entry.NerverFocus = QStringLiteral("1");
        view.WndList << entry;
    }
    XMLViewInfo::AddView(view);
    m_page->ViewTree()->slot_updatetree();
    return true;
}

bool Bench::OpenView()
{
    CViewTreeWidget* const views = m_page->ViewTree();
    QTreeWidgetItem* const group = views->Tree()->topLevelItem(0);
    if (!group || group->childCount() != 1)
        return false;
    views->Tree()->setCurrentItem(group->child(0));
    std::vector<double> first_ms;
    const BenchClock::time_point start = BenchClock::now();
    views->OnNMDblclkTree(views->Tree()->currentIndex());
    const double last_ms = WaitFirstPictures(kWindows, start, first_ms);
    std::printf("view of %d windows opened from the view tree:\n", kWindows);
    for (int index = 0; index < kWindows; ++index) {
        std::printf("  window %2d (%s channel %2d): first picture at %7.1f ms\n", index,
                    index < kDvrChannels ? "DVR" : "NVR", index < kDvrChannels ? index : index - kDvrChannels,
                    first_ms[index]);
    }
    std::printf("  all %d live: %s, last at %.1f ms (goal within 3000 ms)\n", kWindows, last_ms >= 0 ? "yes" : "no",
                last_ms);
    PrintGoalAtMost("view_open_16_windows_last_picture", last_ms >= 0 ? last_ms : 1e6, "ms", 3000);
    return last_ms >= 0;
}

double Bench::WaitFirstPictures(int count, BenchClock::time_point start, std::vector<double>& first_ms) const
{
    for (auto& picture : g_firstPicture_ns)
        picture = 0;
    // A window is watched once a decode channel took it, which may be a picture after its
    // first: a figure is never earlier than the picture it stands for.
    std::vector<bool> watched(size_t(count), false);
    const bool all = QTest::qWaitFor(
        [&] {
            bool drawn = true;
            for (int index = 0; index < count; ++index) {
                if (!watched[index] && Draws(index)) {
                    WatchPictures(index);
                    watched[index] = true;
                }
                drawn = drawn && g_firstPicture_ns[size_t(index)] != 0;
            }
            return drawn;
        },
        kWait_ms);
    first_ms.assign(size_t(count), -1);
    for (int index = 0; index < count; ++index) {
        if (const int64_t picture_ns = g_firstPicture_ns[size_t(index)])
            first_ms[index] = double(picture_ns - start.time_since_epoch().count()) / 1e6;
    }
    return all ? *std::max_element(first_ms.begin(), first_ms.end()) : -1;
}

void Bench::WatchPictures(int index) const
{
    QWidget* const window = Wnd(index)->m_pWnd;
    for (int number = 0; number < CDecodeManager::LIVE_CHANNEL_COUNT; ++number) {
        CDecodeChannel* const channel = m_sim.DecodePool()->GetChannel(number);
        if (channel->HasWindow(window))
            channel->SetDrawBack(window, std::make_unique<DrawBackPair>(DrawBackPair{&OnPicture, index}));
    }
}

bool Bench::OpenFromTree()
{
    m_page->slot_closeAllWnd();
    // Idle again only once the stops are answered too: a double-click on a channel still marked
    // open closes it instead of opening it, and the active window would not move on.
    if (!QTest::qWaitFor([this] { return NoneDraws() && !LivePageSimRig::AnyStreamOpen(m_nvr, kWindows); }, kWait_ms))
        return false;
    COrganizationswnd* const tree = m_page->OrganisationTree();
    QTreeWidgetItem* const device = tree->DeviceItem(m_nvr);
    if (!device || device->childCount() < kWindows)
        return false;
    int& active = m_sim.Context()->m_nActiveLiveWnd[0];
    active = 0;
    std::vector<double> opened_ms(kWindows, -1);
    const BenchClock::time_point start = BenchClock::now();
    for (int channel = 0; channel < kWindows; ++channel) {
        // The next double-click lands where the operator sees the active window once this one
        // moved it on.
        if (!QTest::qWaitFor([&] { return active == channel; }, kWait_ms))
            return false;
        opened_ms[channel] = MillisecondsSince(start);
        tree->Tree()->setCurrentItem(device->child(channel));
        tree->OnNMDblclkTree1(tree->Tree()->currentIndex());
    }
    std::vector<double> first_ms;
    const double last_ms = WaitFirstPictures(kWindows, start, first_ms);
    std::printf("the NVR's %d channels opened from the organisation tree, a double-click each:\n", kWindows);
    for (int index = 0; index < kWindows; ++index) {
        std::printf("  window %2d (NVR channel %2d): double-click at %6.1f ms, first picture at %7.1f ms\n", index,
                    index, opened_ms[index], first_ms[index]);
    }
    std::printf("  all %d live: %s, last at %.1f ms (goal within 1500 ms)\n", kWindows, last_ms >= 0 ? "yes" : "no",
                last_ms);
    PrintGoalAtMost("tree_open_16_windows_last_picture", last_ms >= 0 ? last_ms : 1e6, "ms", 1500);
    return last_ms >= 0;
}

bool Bench::DropToPicture()
{
    COrganizationswnd* const tree = m_page->OrganisationTree();
    std::vector<double> times_ms;
    for (int round = 0; round < kDrops; ++round) {
        m_page->slot_closeAllWnd();
        if (!QTest::qWaitFor([this] { return NoneDraws(); }, kWait_ms))
            return false;
        QTreeWidgetItem* const device = tree->DeviceItem(m_nvr);
        if (!device || device->childCount() <= round)
            return false;
        const int window = 5 + round;
        const BenchClock::time_point start = BenchClock::now();
        emit m_page->Grid()->sig_DragEvent(device->child(round), window);
        if (!QTest::qWaitFor([&] { return Draws(window); }, kWait_ms))
            return false;
        times_ms.push_back(MillisecondsSince(start));
    }
    std::printf("drop of a logged-in NVR channel to its first picture: median %.1f ms of %d drops\n",
                Median(times_ms), kDrops);
    return true;
}

void Bench::Stop()
{
    if (m_page)
        m_page->slot_closeAllWnd();
    if (!QTest::qWaitFor([this] { return NoneDraws(); }, kWait_ms))
        std::fprintf(stderr, "windows still draw at the end\n");
    m_page.reset();
    m_sim.Stop();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench bench;
    const bool ok = bench.Start() && bench.OpenView() && bench.OpenFromTree() && bench.DropToPicture();
    bench.Stop();
    return ok ? 0 : 1;
}
