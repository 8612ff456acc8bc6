// Alarm-burst figures: 1,000 alarms in 10 s, each linking four channels, handed to the alarm
// pop-up from a thread of their own as the message pump hands them, and filed and listed on the
// events page with the floating counter refreshed, as the main window does. It prints the rows
// listed, the GUI thread's longest stall (the latency of pings a probe thread queues to it every
// 5 ms) and the resident memory once 10,000 rows are listed. Pass "hidden" to keep the events
// page hidden, as it is from start-up until the operator opens it.

#include "AlarmVideoFixture.h"
#include "BenchMemory.h"
#include "BenchTiming.h"
#include "CAlarmEventDialog.h"
#include "CEventWidget.h"
#include "CPortTable.h"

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
// The rest up to 10,000 rows come at this rate: a long alarm storm.
constexpr int kStormAlarmsPerSecond = 1000;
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
    explicit LatencyProbe(QObject* guiObject) : m_guiObject(guiObject) {}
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

void PrintStalls(const char* phase, std::vector<double> waits_ms)
{
    std::sort(waits_ms.begin(), waits_ms.end());
    if (waits_ms.empty()) {
        std::printf("  %s: no pings answered\n", phase);
        return;
    }
    const auto over = std::count_if(waits_ms.begin(), waits_ms.end(), [](double ms) { return ms > kStallGoal_ms; });
    std::printf("  %s: longest GUI stall %.1f ms, p99 %.1f ms, median %.2f ms; %ld of %zu pings over %d ms\n", phase,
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
    QMetaObject::invokeMethod(&page, [&page, key] { page.slot_InsertAlarmInfo(key); }, Qt::QueuedConnection);
}

// Runs the GUI thread's loop until the table holds the rows or the wait is over.
bool WaitForRows(CEventWidget& page, int rows)
{
    QElapsedTimer waited;
    waited.start();
    while (page.Table()->rowCount() < rows && waited.elapsed() < kListWait_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return page.Table()->rowCount() >= rows;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool pageShown = !app.arguments().contains(QStringLiteral("hidden"));

    AlarmVideoFixture fixture;
    CGlobalContext* context = fixture.Store().Context();
    CAlarmEventDialog counter(nullptr, [] {});
    CEventWidget page(nullptr, fixture.Store().Store(), [&counter, context] {
        counter.UpdateCount(context->m_nAlarmUnhandled);
    });
    fixture.Dialog().show();
    counter.show();
    page.resize(1280, 720);
    if (pageShown)
        page.show();
    QCoreApplication::processEvents();
    const qint64 startBytes = ResidentBytes();

    LatencyProbe probe(&page);
    probe.Start();
    const BenchClock::time_point burstStart = BenchClock::now();
    std::thread pump([&] {
        for (int index = 0; index < kBurstAlarms; ++index) {
            std::this_thread::sleep_until(burstStart + std::chrono::milliseconds(index * kBurst_ms / kBurstAlarms));
            HandAlarm(fixture, page, index, true);
        }
    });
    const bool burstListed = WaitForRows(page, kBurstAlarms);
    const double burstListed_ms = MillisecondsSince(burstStart);
    pump.join();
    const std::vector<double> burstWaits = probe.Take();
    const int burstRows = page.Table()->rowCount();
    const size_t opensPosted = fixture.Calls().Posted().size();

    const BenchClock::time_point stormStart = BenchClock::now();
    std::thread storm([&] {
        for (int index = kBurstAlarms; index < kListedRows; ++index) {
            const int sent = index - kBurstAlarms;
            std::this_thread::sleep_until(stormStart + std::chrono::microseconds(qint64(sent) * 1000000 /
                                                                                 kStormAlarmsPerSecond));
            HandAlarm(fixture, page, index, false);
        }
    });
    const bool allListed = WaitForRows(page, kListedRows);
    const double stormListed_ms = MillisecondsSince(stormStart);
    storm.join();
    probe.Stop();
    QCoreApplication::processEvents();
    const qint64 listedBytes = ResidentBytes();

    std::printf("alarm burst: %d alarms in %d s, %d linked channels each, events page %s\n", kBurstAlarms,
                kBurst_ms / 1000, kLinksPerAlarm, pageShown ? "shown" : "hidden");
    std::printf("  rows listed: %d of %d%s, the last %.0f ms after the first alarm; %zu pop-up posts\n", burstRows,
                kBurstAlarms, burstListed ? "" : " (NOT ALL)", burstListed_ms, opensPosted);
    PrintStalls("burst", burstWaits);
    std::printf("  storm on to %d rows at %d alarms/s: %d listed%s, the last %.0f ms after its first alarm\n",
                kListedRows, kStormAlarmsPerSecond, page.Table()->rowCount(), allListed ? "" : " (NOT ALL)",
                stormListed_ms);
    PrintStalls("storm", probe.Take());
    std::printf("  resident memory: %.1f MB before, %.1f MB at %d rows (%.1f kB per row)\n", startBytes / 1048576.0,
                listedBytes / 1048576.0, page.Table()->rowCount(),
                (listedBytes - startBytes) / 1024.0 / std::max(1, page.Table()->rowCount()));
    std::printf("  counters: total %d, unhandled %d\n", int(context->m_nAlarmTotal), int(context->m_nAlarmUnhandled));
    return burstListed && allListed ? 0 : 1;
}
