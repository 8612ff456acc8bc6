#pragma once

#include <QThread>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class CDataCenter;
class IMonitorProjectHandler;
class XMLPlan;
class XMLProject;
class XMLTask;
struct XMLChannel;
struct XMLItemTask;

// Runs a tour plan on the first live-view page: the plan's tasks follow each other cyclically,
// each for its task time, and inside the running task every window cycles through its own
// channels, each for its stay time. Once a second a tick on the scheduler's own thread drives
// the live view through the handler. Project mode chooses the plan from the time of day.
//
// The scheduler runs its own copy of the current task. It never walks the store's plan
// outside the store's monitor-scheme lock: at the first load and at each task change it copies
// the task that follows the one it ran, found by position under that lock, so edits of the
// running plan by the GUI thread take effect at the next task change.
//
// Threads: everything on the GUI thread except run() and Tick(), which run on the scheduler's
// thread (tests call Tick() directly while the thread is not running).
class CProcessMonitorProject : public QThread
{
public:
    // A task has at most 64 windows; a live-view page has 75.
    static constexpr int kWindows = 75;
    // Seconds since 1970; called on the scheduler's thread.
    using Clock = std::function<int64_t()>;

    // The handler and the store outlive the scheduler.
    CProcessMonitorProject(IMonitorProjectHandler* handler, CDataCenter* store);
    // Does not stop the thread: owners stop a running scheduler first.
    ~CProcessMonitorProject() override;

    // Only while the thread is not running. The plan belongs to the store.
    void SetPlan(XMLPlan* plan, bool openMode);
    void SetProject(XMLProject* project);
    bool Start();
    // Ends the thread (waiting for a running tick), closes the scheduler's windows and drops
    // the working task; true.
    bool Stop();
    void Pause(bool pause, bool resendCount);
    void ClearWindowStates();
    void ResetWindowState(int window);

    // One step of the tour; true.
    bool Tick();

    // Tests run the scheduler on a clock and a tick period of their own; set while stopped.
    void SetClock(Clock clock);
    void SetTickPeriod(int period_ms) { m_nTickPeriod_ms = period_ms; }

protected:
    void run() override;

private:
    void SelectProjectItem();
    void RotateTask();
    void ApplyTask();
    void CloseTaskWindows();
    // Copies the plan's task at the position (under the scheme lock); false when the plan has
    // no task there.
    bool LoadTaskAt(int position, bool fromStart);
    void LoadTask(const XMLTask& task, int position, bool openMode);
    uint32_t Now() const;

    XMLProject* m_pProject = nullptr;
    XMLPlan* m_pPlan = nullptr;
    std::unique_ptr<XMLTask> m_pWorkTask;
    const XMLItemTask* m_pCurrentSlot = nullptr;
    uint32_t m_nTaskStart = 0;
    std::array<uint32_t, kWindows> m_switchTime{};
    std::array<const XMLChannel*, kWindows> m_currentChannel{};
    bool m_bApply = true;
    bool m_bReload = true;
    bool m_bPaused = false;
    std::atomic<bool> m_bStop{false};
    bool m_bOpenMode = true;
    // Held for a whole tick and by Pause. A std mutex, which thread checkers see through.
    std::mutex m_mutex;
    IMonitorProjectHandler* m_pHandler = nullptr;

    CDataCenter* m_pStore = nullptr;
    // The store's task the working task was copied from (its serial) and its position then.
    uint64_t m_nRanSerial = 0;
    int m_nRanPosition = -1;
    Clock m_clock;
    int m_nTickPeriod_ms = 1000;
    // Wakes the pause between ticks when Stop is called.
    std::mutex m_sleepMutex;
    std::condition_variable m_sleepWake;
};
