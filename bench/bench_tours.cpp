// Tour figures: one scheduler tick over a task of 64 windows that all change their channel,
// loading 100 plans of 20 tasks of 16 windows into the tour page and showing one plan's tiles,
// and saving those plans to MonitorScheme.xml.

#include "BenchGoal.h"
#include "BenchOrganisation.h"
#include "BenchTiming.h"
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CProcessMonitorProject.h"
#include "CTasksWidget.h"
#include "CTourTaskWidget.h"
#include "HeapSettings.h"
#include "IMonitorProjectHandler.h"
#include "XMLChannel.h"
#include "XMLMonitorScheme.h"

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <vector>

namespace {

// Times the tour scheduler against a page that exists only in memory, then the real tour page over
// a large scheme. CGlobalContext is created on a temporary organisation first, and CDataCenter
// then owns the one scheme that both parts use. The scheduler's time comes from a variable that
// the bench advances, so 200 one-second steps need no waiting. After that the scheme gets 100
// plans, and each round builds a page, shows one plan and saves.
constexpr int kTickWindows = 64;
constexpr int kTickRounds = 200;
constexpr int kPlans = 100;
constexpr int kTasks = 20;
constexpr int kTaskWindows = 16;
constexpr int kRounds = 5;

// The live page as window records in memory, as the real handler keeps them.
class MemoryPage : public IMonitorProjectHandler
{
public:
    // Windows outside 0 to 74 are reported busy. The other methods index the array without a
    // check, so they count on being called only for windows inside that range; the 64 windows of
    // the tick task fit.
    bool IsBusy(int window) override { return window < 0 || window >= kWindows; }
    int SetWindowCount(int) override { return 0; }
    // Device 2, channel 5 gives "2:5"; a window with nothing open gives "0:0".
    QString GetWindowKey(int window) override
    {
        const Window& w = m_windows[static_cast<size_t>(window)];
        return QStringLiteral("%1:%2").arg(w.devId).arg(w.channel);
    }
    int OpenChannel(XMLChannel* channel, int window) override
    {
        m_windows[static_cast<size_t>(window)] = {channel->id, channel->no};
        return 0;
    }
    int Reserved(int, int, int, int) override { return 0; }
    // Only the window matters here: its record goes back to zeros, the state of a window never
    // opened.
    int CloseChannel(int, int, int window) override
    {
        m_windows[static_cast<size_t>(window)] = {};
        return 0;
    }

private:
    static constexpr int kWindows = 75;
    struct Window
    {
        int devId = 0;
        int channel = 0;
    };
    std::array<Window, kWindows> m_windows{};
};

// Gives 100 x 20 x 16 = 32,000 channels, one in each window, with window w showing device w + 1.
void FillScheme(XMLMonitorScheme& scheme)
{
    for (int p = 0; p < kPlans; ++p) {
        XMLPlan* plan = scheme.AddPlan(QByteArray("plan ").append(QByteArray::number(p)).constData());
        for (int t = 0; t < kTasks; ++t) {
            auto task = std::make_unique<XMLTask>(-1, "task", kTaskWindows, 60);
            for (int w = 0; w < kTaskWindows; ++w)
                task->GetWindow(w)->AddChannel(1 + w, 0, 2, 10, 0);
            plan->AddTask(std::move(task));
        }
    }
}

// Returns the median time of a tick in which all windows have a change to make. Each window gets
// the same channel number on devices 1 and 2, so its key alternates between, say, "1:5" and "2:5".
// With a single channel a window would have nothing to change to.
double TickFigure(CDataCenter* store)
{
    XMLPlan* plan = store->GetMonitorScheme()->AddPlan("tick");
    auto task = std::make_unique<XMLTask>(-1, "all windows", kTickWindows, 1000000);
    for (int w = 0; w < kTickWindows; ++w) {
        task->GetWindow(w)->AddChannel(1, w, 2, 0, 0);
        task->GetWindow(w)->AddChannel(2, w, 2, 0, 0);
    }
    plan->AddTask(std::move(task));
    // Declared before the scheduler, which holds a pointer to it, so that it is destroyed after
    // the scheduler.
    MemoryPage page;
    CProcessMonitorProject scheduler(&page, store);
    int64_t now_s = 1000000000;
    // The variable is captured by reference, so raising now_s moves the scheduler's time.
    scheduler.SetClock([&now_s] { return now_s; });
    scheduler.SetPlan(plan, true);
    // Untimed: the first tick starts from empty windows, unlike the changes measured below.
    scheduler.Tick();
    std::vector<double> ticks;
    for (int round = 0; round < kTickRounds; ++round) {
        // One second passes before each tick, outside the timed part.
        ++now_s;
        const BenchClock::time_point start = BenchClock::now();
        scheduler.Tick();
        ticks.push_back(MillisecondsSince(start));
    }
    store->GetMonitorScheme()->DeletePlan(plan->GetId());
    return Median(ticks);
}

} // namespace

int main(int argc, char** argv)
{
    // As the client runs.
    LimitFreedHeapMemoryKept();
    QApplication app(argc, argv);
    QTemporaryDir root;
    // The organisation has a root and no devices, so the channels staged in the plans name devices
    // it does not list.
    CGlobalContext::CreateInstance(WriteBenchOrganisation(
        root,
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"1000\"/>\n<OrgInfo>\n"
        "<Org ID=\"0\" OrgID=\"0\" OrgName=\"Root\" OrgType=\"0\"></Org>\n</OrgInfo>\n<DeviceInfo>\n</DeviceInfo>\n"));
    CDataCenter* store = CDataCenter::GetInstance();
    store->LoadAll();

    // Measured before FillScheme, while the scheme does not yet hold the 100 large plans.
    const double tick_ms = TickFigure(store);
    std::printf(
        "one tick over %d windows, every window changing its channel: %.3f ms, median of %d (goal under 5 ms)\n",
        kTickWindows, tick_ms, kTickRounds);
    PrintGoalBelow("tours_tick_64_windows", tick_ms, "ms", 5);

    FillScheme(*store->GetMonitorScheme());
    std::vector<double> loads;
    std::vector<double> saves;
    for (int round = 0; round < kRounds; ++round) {
        const BenchClock::time_point start = BenchClock::now();
        // Built anew in each round and destroyed at its end, so the load figure includes
        // constructing the page and no round profits from the tiles of the one before.
        CTourTaskWidget page(nullptr, store, [] {});
        page.resize(1000, 640);
        page.show();
        // Selects row 50, a plan in the middle. The events are processed inside the timed part, so
        // that the pending layout and painting count as loading.
        page.PlanList()->setCurrentRow(kPlans / 2);
        QApplication::processEvents();
        loads.push_back(MillisecondsSince(start));
        // The tile list is expected to hold one widget more than the plan has tasks, 21 here. A
        // mismatch is printed and the run goes on, as a warning that the load figure covers
        // something else.
        if (page.Tasks()->Tiles().size() != kTasks + 1)
            std::printf("the page shows %d widgets instead of %d\n", int(page.Tasks()->Tiles().size()), kTasks + 1);
        const BenchClock::time_point saving = BenchClock::now();
        page.slot_save();
        saves.push_back(MillisecondsSince(saving));
    }
    std::printf("%d plans x %d tasks x %d windows: page loaded with one plan's tiles shown in %.1f ms (goal under "
                "300 ms), saved in %.1f ms (goal under 300 ms), medians of %d\n",
                kPlans, kTasks, kTaskWindows, Median(loads), Median(saves), kRounds);
    PrintGoalBelow("tours_page_load", Median(loads), "ms", 300);
    PrintGoalBelow("tours_save", Median(saves), "ms", 300);
    // The pages that were given the store are gone by now, each having ended with its round.
    CDataCenter::ReleaseInstance();
    return 0;
}
