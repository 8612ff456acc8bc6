// The main window's message pump: how fast a burst of notifications drains, how soon a message
// pushed into an idle queue is dispatched, and how long a quit without recordings takes.

#include "BenchGoal.h"
#include "BenchTiming.h"
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "FatherTabWidget.h"
#include "FixtureTree.h"
#include "MessageTypes.h"
#include "MessageView.h"

#include <QApplication>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <memory>
#include <random>

namespace {

// Pushes messages from the main thread into the global context's queue and times how soon the
// window emits the matching signal. The main thread only sleeps while it waits and runs no event
// loop, so the dispatch has to happen on another thread. The directly connected handler runs on
// that thread and shares two atomics with the main thread: a count and the time of the last
// dispatch. Burst, idle latency and quit are measured in that order on one window, whose
// destruction is the quit.
constexpr int kBurst = 100000;
constexpr int kIdleRounds = 300;

Inner_Msg_t UpdateNotify(int devId)
{
    Inner_Msg_t message{};
    message.nMsgId = MSG_NOTIFY_UPDATE_DEVICE;
    message.nMsgType = INNER_MSG_NOTIFY;
    WriteMsg(DeviceMsg{devId}, message);
    return message;
}

// Works on a copy, so sorting leaves the caller's values in their order.
double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    // The index is cut to a whole number and capped at the last element: 300 values at 0.99 give
    // index 297, the third largest. No values give 0.
    return values.empty() ? 0 : values[std::min(values.size() - 1, static_cast<size_t>(fraction * values.size()))];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterMessageTypes();
    FixtureTree tree;
    tree.WriteEmptyOrganisation();
    CGlobalContext* context = CGlobalContext::CreateInstance(tree.ProgramFolder());
    CDataCenter::GetInstance()->LoadAll();

    // Held by pointer so that its destruction can be triggered and timed on its own.
    auto window = std::make_unique<FatherTabWidget>();
    std::atomic<int> dispatched{0};
    std::atomic<int64_t> lastDispatch_ns{0};
    QObject::connect(
        window.get(), &FatherTabWidget::sig_UpdateDevice, window.get(),
        [&](long) {
            // The time is stored before the count rises, so whoever sees the new count also finds
            // the time belonging to it.
            lastDispatch_ns.store(BenchClock::now().time_since_epoch().count());
            dispatched.fetch_add(1);
        },
        Qt::DirectConnection);

    // Burst: everything is queued first, then the pump is timed until the last one is through.
    const auto burstStart = BenchClock::now();
    for (int i = 0; i < kBurst; ++i)
        context->PushGuiMsg(UpdateNotify(i + 1));
    // Dispatching can already be under way while messages are still being pushed. Both figures
    // start at burstStart, so drain_ms includes push_ms.
    const double push_ms = MillisecondsSince(burstStart);
    while (dispatched.load() < kBurst)
        QThread::usleep(200);
    const double drain_ms = MillisecondsSince(burstStart);

    // Idle latency: one message at a time into an empty queue, after a random pause.
    std::mt19937 random(7);
    // Pauses of 2 to 25 ms; the generator's fixed seed repeats the same sequence on each run.
    std::uniform_int_distribution<int> pause_us(2000, 25000);
    std::vector<double> latencies_ms;
    for (int round = 0; round < kIdleRounds; ++round) {
        QThread::usleep(pause_us(random));
        // Read before the push: read afterwards, it could already include this message, and the
        // loop below would never end.
        const int before = dispatched.load();
        const auto pushed = BenchClock::now();
        context->PushGuiMsg(UpdateNotify(1));
        while (dispatched.load() == before)
            QThread::usleep(50);
        // Uses the handler's own timestamp, so the 50 us polling sleep does not add to the
        // latency.
        const BenchClock::time_point done{BenchClock::duration(lastDispatch_ns.load())};
        latencies_ms.push_back(std::chrono::duration<double, std::milli>(done - pushed).count());
    }

    const auto quitStart = BenchClock::now();
    window.reset();
    const double quit_ms = MillisecondsSince(quitStart);

    std::printf("burst of %d notifications 17: pushed in %.1f ms, all dispatched %.1f ms after the first push "
                "(goal under 1000 ms on 2 cores)\n",
                kBurst, push_ms, drain_ms);
    std::printf("idle latency over %d rounds: median %.3f ms, p99 %.3f ms (goal p99 at most 15 ms)\n", kIdleRounds,
                Median(latencies_ms), Percentile(latencies_ms, 0.99));
    std::printf("quit without recordings: %.1f ms (goal under 2000 ms)\n", quit_ms);
    PrintGoalBelow("pump_burst_drained", drain_ms, "ms", 1000);
    PrintGoalAtMost("pump_idle_latency_p99", Percentile(latencies_ms, 0.99), "ms", 15);
    PrintGoalBelow("pump_quit", quit_ms, "ms", 2000);
    // Comes after the window is gone, since the context has to outlive it.
    CGlobalContext::ReleaseInstance();
    return 0;
}
