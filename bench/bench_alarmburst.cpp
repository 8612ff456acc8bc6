// Alarm-burst figures: 1,000 alarms in 10 s, each linking four channels, handed to the alarm
// pop-up from a thread of their own as the message pump hands them, and filed and listed on the
// events page with the floating counter refreshed, as the main window does: once on an empty
// list, and once more on a list of 9,000 rows, filled in between. It prints the rows listed,
// the GUI thread's longest stall (the latency of pings a probe thread queues to it every 5 ms)
// in each burst, and the resident memory at 10,000 rows. Pass "hidden" to keep the events page
// hidden, as it is from start-up until the operator opens it.

#include "AlarmVideoFixture.h"
#include "BenchGoal.h"
#include "BenchMemory.h"
#include "BenchTiming.h"
#include "CAlarmEventDialog.h"
#include "CEventWidget.h"
#include "HeapSettings.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kBurstAlarms = 1000;
constexpr int kBurst_ms = 10000;
constexpr int kListedRows = 10000;
constexpr int kLinksPerAlarm = 4;
constexpr int kChannels = 16;
constexpr int kMotion = 1;
constexpr int kPing_ms = 5;
constexpr int kStallGoal_ms = 200;
constexpr int kListWait_ms = 120000;

// Pings queued to the GUI thread from a thread of its own; each ping's wait is a stall of the
// event loop as an operator's click would feel it.
class LatencyProbe
{
public:
    explicit LatencyProbe(QObject* guiObject)
        : m_guiObject(guiObject)
    {
    }
    ~LatencyProbe() { Stop(); }

    void Start()
    {
        m_running = true;
        m_thread = std::thread([this] {
            while (m_running) {
                const BenchClock::time_point sent = BenchClock::now();
                QMetaObject::invokeMethod(
                    m_guiObject, [this, sent] { Record(MillisecondsSince(sent)); }, Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(kPing_ms));
            }
        });
    }
    void Stop()
    {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
    }
    // The waits recorded since the last call, which forgets them.
    std::vector<double> Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<double> waits;
        waits.swap(m_waits_ms);
        return waits;
    }

private:
    void Record(double wait_ms)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_waits_ms.push_back(wait_ms);
    }

    QObject* m_guiObject;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<double> m_waits_ms;
};

// The longest wait, or a day where none was answered: a probe never answered is a stall.
double Longest(const std::vector<double>& waits_ms)
{
    return waits_ms.empty() ? 86400000.0 : *std::max_element(waits_ms.begin(), waits_ms.end());
}

void PrintStalls(std::vector<double> waits_ms)
{
    std::sort(waits_ms.begin(), waits_ms.end());
    if (waits_ms.empty()) {
        std::printf("    no pings answered\n");
        return;
    }
    const auto over = std::count_if(waits_ms.begin(), waits_ms.end(), [](double ms) { return ms > kStallGoal_ms; });
    std::printf("    longest GUI stall %.1f ms, p99 %.1f ms, median %.2f ms; %ld of %zu pings over %d ms\n",
                waits_ms.back(), waits_ms[waits_ms.size() * 99 / 100], waits_ms[waits_ms.size() / 2], long(over),
                waits_ms.size(), kStallGoal_ms);
}

// Alarm `index` of the device's channel index % 16 links the next four channels to cells 0-3,
// so cells are refreshed and replaced by turns.
std::unique_ptr<CAlarmLinkChannel> BurstLinkage(int devId, int index)
{
    auto linkage = std::make_unique<CAlarmLinkChannel>(kMotion);
    linkage->Open = 1;
    linkage->WndCount = kLinksPerAlarm;
    for (int k = 0; k < kLinksPerAlarm; ++k) {
        ALARMLINKITEM link;
        link.DevID = devId;
        link.Channel = static_cast<int16_t>((index + k) % kChannels);
        link.window = static_cast<int16_t>(k);
        link.stayTime = 20;
        link.Stream = 2;
        linkage->AddLink(link);
    }
    return linkage;
}

// What the pump does for one alarm: the pop-up's share, then the list entry the main window
// files and hands to the page.
void HandAlarm(AlarmVideoFixture& fixture, CEventWidget& page, int index, bool toPopup)
{
    const int devId = fixture.DevId();
    const int channel = index % kChannels;
    if (toPopup) {
        const std::unique_ptr<CAlarmLinkChannel> linkage = BurstLinkage(devId, index);
        fixture.Dialog().OnAlarm(index + 1, devId, channel, kMotion, linkage.get());
    }
    Alarm_Log_Entry_t entry{};
    entry.nDevId = devId;
    entry.nChannel = static_cast<uint8_t>(channel);
    entry.nAlarmType = kMotion;
    entry.bActive = 1;
    entry.nAlarmTime = QDateTime::currentSecsSinceEpoch();
    const long key = CGlobalContext::GetInstance()->NewAlarmLogEntry(entry);
    QMetaObject::invokeMethod(
        &page, [&page, key] { page.slot_InsertAlarmInfo(key); }, Qt::QueuedConnection);
}

// Runs the GUI thread's loop until the table holds the rows or the wait is over.
bool WaitForRows(CEventWidget& page, int rows)
{
    QElapsedTimer waited;
    waited.start();
    while (page.Rows()->rowCount() < rows && waited.elapsed() < kListWait_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return page.Rows()->rowCount() >= rows;
}

// One burst: kBurstAlarms alarms handed evenly over kBurst_ms, from `first` on, through the
// pop-up and the list; its rows, how long until the last was listed, and the pings' waits.
struct Burst
{
    bool listed = false;
    int rows = 0;
    double lastListed_ms = 0;
    std::vector<double> waits_ms;
};

Burst RunBurst(AlarmVideoFixture& fixture, CEventWidget& page, LatencyProbe& probe, int first)
{
    Burst burst;
    probe.Take();
    const BenchClock::time_point start = BenchClock::now();
    std::thread pump([&] {
        for (int index = 0; index < kBurstAlarms; ++index) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(index * kBurst_ms / kBurstAlarms));
            HandAlarm(fixture, page, first + index, true);
        }
    });
    burst.listed = WaitForRows(page, first + kBurstAlarms);
    burst.lastListed_ms = MillisecondsSince(start);
    pump.join();
    burst.rows = page.Rows()->rowCount() - first;
    burst.waits_ms = probe.Take();
    return burst;
}

void PrintBurst(const char* name, const Burst& burst)
{
    std::printf("  %s: %d of %d rows listed%s, the last %.0f ms after the first alarm\n", name, burst.rows,
                kBurstAlarms, burst.listed ? "" : " (NOT ALL)", burst.lastListed_ms);
    PrintStalls(burst.waits_ms);
}

} // namespace

int main(int argc, char** argv)
{
    // As the client runs.
    LimitFreedHeapMemoryKept();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool pageShown = !app.arguments().contains(QStringLiteral("hidden"));

    AlarmVideoFixture fixture;
    CGlobalContext* context = fixture.Store().Context();
    CAlarmEventDialog counter(nullptr, [] {});
    CEventWidget page(nullptr, fixture.Store().Store(),
                      [&counter, context] { counter.UpdateCount(context->m_nAlarmUnhandled); });
    fixture.Dialog().show();
    counter.show();
    page.resize(1280, 720);
    if (pageShown)
        page.show();
    QCoreApplication::processEvents();
    const qint64 startBytes = ResidentBytes();

    LatencyProbe probe(&page);
    probe.Start();
    const Burst first = RunBurst(fixture, page, probe, 0);
    const size_t popupPosts = fixture.Calls().Posted().size();

    // Up to the last burst's start as fast as the page takes them, unmeasured, while the
    // operator looks elsewhere.
    page.hide();
    const BenchClock::time_point fillStart = BenchClock::now();
    std::thread fill([&] {
        for (int index = kBurstAlarms; index < kListedRows - kBurstAlarms; ++index)
            HandAlarm(fixture, page, index, false);
    });
    const bool filled = WaitForRows(page, kListedRows - kBurstAlarms);
    fill.join();
    const double fill_ms = MillisecondsSince(fillStart);
    if (pageShown)
        page.show();
    QCoreApplication::processEvents();

    const Burst last = RunBurst(fixture, page, probe, kListedRows - kBurstAlarms);
    probe.Stop();
    QCoreApplication::processEvents();
    const qint64 listedBytes = ResidentBytes();

    std::printf("alarm burst: %d alarms in %d s, %d linked channels each, through the pop-up, the events page (%s) "
                "and the counter\n",
                kBurstAlarms, kBurst_ms / 1000, kLinksPerAlarm, pageShown ? "shown" : "hidden");
    PrintBurst("first burst, on an empty list", first);
    std::printf("  %zu pop-up posts for the first burst\n", popupPosts);
    std::printf("  filled on to %d rows%s in %.0f ms\n", kListedRows - kBurstAlarms, filled ? "" : " (NOT ALL)",
                fill_ms);
    PrintBurst("last burst, up to 10,000 rows", last);
    if (pageShown) {
        PrintGoalBelow("alarm_burst_stall_empty_list", Longest(first.waits_ms), "ms", kStallGoal_ms);
        PrintGoalBelow("alarm_burst_stall_9000_rows", Longest(last.waits_ms), "ms", kStallGoal_ms);
    }
    std::printf("  resident memory: %.1f MB with no rows, %.1f MB at %d rows (%.1f kB per row)\n",
                startBytes / 1048576.0, listedBytes / 1048576.0, page.Rows()->rowCount(),
                (listedBytes - startBytes) / 1024.0 / std::max(1, page.Rows()->rowCount()));
    std::printf("  counters: total %d, unhandled %d\n", int(context->m_nAlarmTotal), int(context->m_nAlarmUnhandled));
    return first.listed && filled && last.listed ? 0 : 1;
}
