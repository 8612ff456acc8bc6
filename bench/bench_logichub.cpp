// Message-path figures: how fast a burst of notifications drains from a module thread through the
// hub into the user-interface queue, and how long one request takes from the user interface
// to a module and back when every thread is idle (each hop sleeps until a message wakes it).

#include "BenchGoal.h"
#include "BenchTiming.h"
#include "CGlobalContext.h"
#include "CLogicMdl.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = BenchClock;

constexpr int kBurstCount = 100000;
constexpr int kRoundTrips = 300;
constexpr int kPriorityInherit = 7;

int PushToContext(const Inner_Msg_t* message, void* context)
{
    static_cast<CGlobalContext*>(context)->PushGuiMsg(*message);
    return 0;
}

// Answers every request at once, as a module that handles it synchronously would.
class EchoModule : public CProcessBase
{
public:
    using CProcessBase::CProcessBase;
    ~EchoModule() override { Stop(-1); }

protected:
    int OnRequest(const Inner_Msg_Envelope_t& request) override
    {
        Inner_Msg_Envelope_t response{};
        MakeResponse(request, response, 0);
        SendMsg(response);
        return 0;
    }
};

// The main window's pump: waits for the next message, the idle period being the longest sleep.
void PopOne(CGlobalContext* context, Inner_Msg_t& message)
{
    while (context->WaitGuiMsg(message, CProcessBase::kIdleSleep_ms) != 0) {
    }
}

void BenchBurst(CGlobalContext* context, CLogicMdl* hub)
{
    const Clock::time_point start = Clock::now();
    double postMs = 0;
    std::thread poster([&] {
        for (int i = 0; i < kBurstCount; ++i) {
            Inner_Msg_Envelope_t notify{};
            notify.nMsgId = MSG_NOTIFY_LOG;
            notify.nMsgType = INNER_MSG_NOTIFY;
            notify.nSrcModule = MODULE_REALPLAY;
            notify.nDstModule = MODULE_GUI;
            notify.nParam[0] = i;
            CProcessBase::PostMsg(hub, notify);
        }
        postMs = MillisecondsSince(start);
    });
    Inner_Msg_t message{};
    for (int popped = 0; popped < kBurstCount; ++popped)
        PopOne(context, message);
    const double drainMs = MillisecondsSince(start);
    poster.join();

    std::printf("burst: %d notifications, posted in %.1f ms, drained in %.1f ms (%.0f messages/s)\n", kBurstCount,
                postMs, drainMs, kBurstCount / (drainMs / 1000.0));
}

double Percentile(std::vector<double> samples, double fraction)
{
    std::sort(samples.begin(), samples.end());
    const size_t index = std::min(samples.size() - 1, static_cast<size_t>(fraction * samples.size()));
    return samples[index];
}

void BenchRoundTrip(CGlobalContext* context, CLogicMdl* hub)
{
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> idleGap_us(10000, 20000);
    std::vector<double> samples;
    for (int i = 0; i < kRoundTrips; ++i) {
        // Let every thread fall asleep, at a phase of its polling that varies between samples.
        std::this_thread::sleep_for(std::chrono::microseconds(idleGap_us(random)));
        Inner_Msg_t request{};
        request.nMsgId = MSG_REALPLAY_STOP;
        request.nMsgType = INNER_MSG_REQUEST;
        const Clock::time_point start = Clock::now();
        context->AddPendingRequest(request);
        hub->PostFromGui(request);
        Inner_Msg_t reply{};
        PopOne(context, reply);
        Inner_Msg_t matched{};
        if (context->TakePendingRequest(reply.nSeq, matched) != 0) {
            std::printf("round trip: reply %d matched no request\n", reply.nSeq);
            return;
        }
        samples.push_back(MillisecondsSince(start));
    }
    std::printf("idle round trip (user interface -> hub -> module -> hub -> pump), %d samples: "
                "p50 %.2f ms, p99 %.2f ms, max %.2f ms (longest idle sleep %lu ms)\n",
                kRoundTrips, Percentile(samples, 0.50), Percentile(samples, 0.99), Percentile(samples, 1.0),
                CProcessBase::kIdleSleep_ms);
    PrintGoalBelow("hub_idle_round_trip_p99", Percentile(samples, 0.99), "ms", 2);
}

// The same-run floor of the round trip: four threads that hand a token on through condition
// variables, as many wake-ups as the hub path makes (hub, module, hub, pump), with the same idle
// gaps. Where this floor's p99 is as high as the hub's, the time goes to the machine's
// scheduler, not to a wait in the hub.
class WakeChain
{
public:
    WakeChain()
    {
        for (int hop = 1; hop < kHops; ++hop)
            m_threads.emplace_back([this, hop] {
                while (Await(hop))
                    Hand(hop + 1);
            });
    }
    ~WakeChain()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStop = true;
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }
    // One trip from the calling thread through the others and back, in ms.
    double Trip()
    {
        const Clock::time_point start = Clock::now();
        Hand(1);
        Await(kHops);
        return MillisecondsSince(start);
    }

private:
    static constexpr int kHops = 4;

    void Hand(int hop)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_nHolder = hop;
        }
        m_wake.notify_all();
    }
    bool Await(int hop)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [this, hop] { return m_bStop || m_nHolder == hop; });
        return !m_bStop;
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_nHolder = 0;
    bool m_bStop = false;
    std::vector<std::thread> m_threads;
};

void BenchWakeFloor()
{
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> idleGap_us(10000, 20000);
    WakeChain chain;
    std::vector<double> samples;
    for (int i = 0; i < kRoundTrips; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(idleGap_us(random)));
        samples.push_back(chain.Trip());
    }
    std::printf("same-run floor, four bare condition-variable wake-ups, %d samples: p50 %.2f ms, p99 %.2f ms, max "
                "%.2f ms\n",
                kRoundTrips, Percentile(samples, 0.50), Percentile(samples, 0.99), Percentile(samples, 1.0));
}

void QuietDebug(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(QuietDebug);
    QTemporaryDir installation;
    CGlobalContext* context = CGlobalContext::CreateInstance(installation.path());
    CLogicMdl::SetModuleFactory(MODULE_REALPLAY, [](CProcessBase* router) { return new EchoModule(router, false); });
    context->SetLogicMdlFactory(
        [] { return CGlobalContext::LogicMdlPtr(new CLogicMdl(), [](CLogicMdl* owned) { delete owned; }); });
    CLogicMdl* hub = context->GetLogicMdl();
    hub->SetGuiCallback(PushToContext, context);

    BenchBurst(context, hub);
    BenchRoundTrip(context, hub);
    BenchWakeFloor();

    CGlobalContext::ReleaseInstance();
    return 0;
}
