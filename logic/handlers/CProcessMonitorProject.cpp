/*
 * Plays a tour by repeating a tick on a worker thread: choose the plan for the time of day, load
 * or advance the task, then give each due window its next channel through the handler. The steps
 * talk through two flags: m_bReload asks for the plan's first task, and m_bApply asks for the
 * window count and fresh window states. m_mutex covers a whole tick, while m_sleepMutex serves
 * only the wait between ticks. The plan or project is set before Start, and Stop joins the thread
 * before it touches the task.
 */
#include "CProcessMonitorProject.h"

#include "CDataCenter.h"
#include "ChannelKey.h"
#include "IMonitorProjectHandler.h"
#include "MonitorSchemeLock.h"
#include "XMLItemTask.h"
#include "XMLPlan.h"
#include "XMLProject.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>

namespace {

constexpr int kMinutesPerDay = 1440;
// How long a window whose video vanished keeps its channel before it moves on.
constexpr uint32_t kEmptyWindowStay_s = 10;

// Local time, from 0 to 1439: 01:30 gives 90.
int MinuteOfDay(int64_t time_s)
{
    const QTime time = QDateTime::fromSecsSinceEpoch(time_s).time();
    return time.hour() * 60 + time.minute();
}

} // namespace

CProcessMonitorProject::CProcessMonitorProject(IMonitorProjectHandler* handler, CDataCenter* store)
    : m_pHandler(handler)
    , m_pStore(store)
{
    SetClock(nullptr);
}

CProcessMonitorProject::~CProcessMonitorProject() = default;

// An empty clock brings back the system time. The constructor relies on this, so m_clock can
// always be called.
void CProcessMonitorProject::SetClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock([] { return QDateTime::currentSecsSinceEpoch(); });
}

// Times are kept in 32 bits and compared by unsigned subtraction, which stays right when the
// counter wraps.
uint32_t CProcessMonitorProject::Now() const
{
    return static_cast<uint32_t>(m_clock());
}

// The next tick starts with the plan's first task; serial 0 and position -1 stand for no task run
// yet.
void CProcessMonitorProject::SetPlan(XMLPlan* plan, bool openMode)
{
    m_pPlan = plan;
    m_bOpenMode = openMode;
    m_bApply = true;
    m_bReload = true;
    m_nRanSerial = 0;
    m_nRanPosition = -1;
}

// Forgetting the current slot makes the next tick apply its choice even if it picks the same slot
// again.
void CProcessMonitorProject::SetProject(XMLProject* project)
{
    m_pProject = project;
    m_pCurrentSlot = nullptr;
}

bool CProcessMonitorProject::Start()
{
    m_bPaused = false;
    // Must be cleared before the thread starts, or run() would leave at once.
    m_bStop = false;
    start(QThread::InheritPriority);
    return true;
}

bool CProcessMonitorProject::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_sleepMutex);
        // Set under the sleep mutex so that it cannot fall between the waiting thread's test and
        // its sleep. The wake-up would then be lost and Stop would wait out the tick period.
        m_bStop = true;
    }
    m_sleepWake.notify_all();
    // Once the thread has ended, the task can be used here without m_mutex. The windows are closed
    // before the task is dropped because the task lists their channels.
    wait();
    if (m_pWorkTask)
        CloseTaskWindows();
    m_pWorkTask.reset();
    m_pProject = nullptr;
    m_bPaused = false;
    return true;
}

// Taking m_mutex waits for a running tick, so no tick is at work when a pause returns. The thread
// itself goes on and its ticks do nothing.
void CProcessMonitorProject::Pause(bool pause, bool resendCount)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bPaused = pause;
    }
    if (pause)
        return;
    if (resendCount && m_pWorkTask)
        m_pHandler->SetWindowCount(m_pWorkTask->GetWindowCount());
    // Does nothing while the thread runs. After Stop the thread would end at once, since only
    // Start clears m_bStop.
    start(QThread::InheritPriority);
}

// With no current channel a window has no stay to wait out, so it is due at the next tick.
void CProcessMonitorProject::ClearWindowStates()
{
    m_switchTime.fill(0);
    m_currentChannel.fill(nullptr);
}

void CProcessMonitorProject::ResetWindowState(int window)
{
    if (window < 0 || window >= kWindows)
        return;
    m_switchTime[static_cast<size_t>(window)] = 0;
    m_currentChannel[static_cast<size_t>(window)] = nullptr;
}

void CProcessMonitorProject::run()
{
    while (!m_bStop) {
        Tick();
        std::unique_lock<std::mutex> lock(m_sleepMutex);
        // A wake-up without a stop request goes on waiting for the rest of the period. The lock is
        // not held during Tick, so Stop can set its flag meanwhile.
        m_sleepWake.wait_for(lock, std::chrono::milliseconds(m_nTickPeriod_ms), [this] { return m_bStop.load(); });
    }
}

bool CProcessMonitorProject::Tick()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bPaused)
        return true;
    // The order matters: the choice of a slot sets the plan, the rotation loads its task, and the
    // same tick then applies it.
    if (m_pProject)
        SelectProjectItem();
    if (m_pPlan)
        RotateTask();
    if (m_pWorkTask)
        ApplyTask();
    return true;
}

// The slot that began last before now, reaching back across midnight; a slot beginning this
// very minute wins at once, and of equal slots the first listed stays.
void CProcessMonitorProject::SelectProjectItem()
{
    const int now = MinuteOfDay(static_cast<int64_t>(m_clock()));
    const XMLItemTask* chosen = nullptr;
    int chosenElapsed = 0;
    {
        MonitorSchemeLock schemeLock(m_pStore);
        for (const auto& slot : m_pProject->Items()) {
            const int begin = static_cast<int>(slot->beginTime);
            if (begin == now) {
                chosen = slot.get();
                break;
            }
            // At 00:30 (30) a slot beginning at 22:00 (1320) began 30 + 1440 - 1320 = 150 minutes
            // ago, and one at 06:00 (360) 1110 minutes ago, so the 22:00 slot wins.
            const int elapsed = begin <= now ? now - begin : now + kMinutesPerDay - begin;
            if (!chosen || elapsed < chosenElapsed) {
                chosen = slot.get();
                chosenElapsed = elapsed;
            }
        }
        if (!chosen || chosen == m_pCurrentSlot)
            return;
        m_pCurrentSlot = chosen;
        m_pPlan = m_pStore->GetMonitorScheme()->GetPlan(chosen->id);
    }
    // The old task is still loaded here, so its windows can be closed before the new plan replaces
    // it. The handler is called after the scheme lock is released.
    if (m_pWorkTask)
        CloseTaskWindows();
    ClearWindowStates();
    m_nRanSerial = 0;
    m_nRanPosition = -1;
    m_bApply = true;
    m_bReload = true;
}

void CProcessMonitorProject::RotateTask()
{
    const uint32_t now = Now();
    if (m_bReload || !m_pWorkTask) {
        m_nTaskStart = now;
        // If the plan has no task yet, m_bReload stays set and each tick tries again.
        if (LoadTaskAt(0, true))
            m_bReload = false;
        return;
    }
    // A task of 60 seconds started at 1000 is replaced by the first tick at or after 1060.
    if (now - m_nTaskStart < static_cast<uint32_t>(m_pWorkTask->GetTime()))
        return;
    // Closing comes before loading, because loading overwrites the task that names the windows'
    // channels.
    CloseTaskWindows();
    ClearWindowStates();
    if (!LoadTaskAt(m_nRanPosition, false)) {
        m_pWorkTask.reset();
        m_bReload = true;
        return;
    }
    m_bApply = true;
    m_nTaskStart = now;
}

// From the start: the first task. Otherwise the task after the one last run; when that one was
// deleted, the task that took its place; after the last, the first again.
bool CProcessMonitorProject::LoadTaskAt(int position, bool fromStart)
{
    MonitorSchemeLock schemeLock(m_pStore);
    const auto& tasks = m_pPlan->Tasks();
    if (tasks.IsEmpty())
        return false;
    int next = 0;
    if (!fromStart) {
        const uint64_t ran = m_nRanSerial;
        const int ranNow = tasks.IndexOf([ran](const XMLTask& task) { return task.GetSerial() == ran; });
        // Of three tasks, position 1 is followed by 2, and position 2 by 3, which wraps to 0. If
        // the task at 1 was deleted, 1 is used again, as the next task has moved up to it.
        next = ranNow >= 0 ? ranNow + 1 : std::max(position, 0);
        if (next >= tasks.Count())
            next = 0;
    }
    LoadTask(*tasks.At(next), next, true);
    return true;
}

// The caller holds the scheme lock, since the source task belongs to the store. The serial
// recorded here is how the next change finds its place again.
void CProcessMonitorProject::LoadTask(const XMLTask& task, int position, bool openMode)
{
    if (m_pWorkTask)
        m_pWorkTask->CopyFrom(&task);
    else
        m_pWorkTask = task.Clone();
    m_nRanSerial = task.GetSerial();
    m_nRanPosition = position;
    m_bOpenMode = openMode;
    m_bApply = true;
}

void CProcessMonitorProject::ApplyTask()
{
    if (m_bApply) {
        if (m_bOpenMode)
            m_pHandler->SetWindowCount(m_pWorkTask->GetWindowCount());
        m_bApply = false;
        ClearWindowStates();
    }
    const uint32_t now = Now();
    const int windows = std::min(m_pWorkTask->GetWindowCount(), static_cast<int>(XMLTask::kMaxWindows));
    for (int i = 0; i < windows; ++i) {
        // A busy window is passed over without touching its state, so its turn comes once it is
        // free.
        if (m_pHandler->IsBusy(i))
            continue;
        const size_t slot = static_cast<size_t>(i);
        const uint32_t elapsed = now - m_switchTime[slot];
        const QString key = m_pHandler->GetWindowKey(i);
        const XMLChannel* current = m_currentChannel[slot];
        uint32_t stay = 0;
        QString currentKey;
        if (current) {
            // A negative stay is raised to 0; cast to unsigned, -1 would become more than four
            // billion seconds.
            stay = key.isEmpty() ? kEmptyWindowStay_s : static_cast<uint32_t>(std::max(current->timeSpan, 0));
            currentKey = MakeChannelKey(current->id, current->no);
        }
        if (elapsed < stay)
            continue;
        XMLWindow* window = m_pWorkTask->GetWindow(i);
        // Asked only when the stay is over. Without a channel the state is left alone and the next
        // tick asks again.
        XMLChannel* channel = window ? window->GetTourChannel(true) : nullptr;
        if (!channel)
            continue;
        if (channel == current) {
            // A single channel keeps playing: only its stay starts again. A window that holds
            // something else is looked at again on the next tick.
            if (key.isEmpty()) {
                m_pHandler->OpenChannel(channel, i);
                m_switchTime[slot] = now;
            } else if (key == currentKey) {
                m_switchTime[slot] = now;
            }
            continue;
        }
        m_pHandler->OpenChannel(channel, i);
        // Points into the working task, so the states must be cleared whenever that task is
        // replaced.
        m_currentChannel[slot] = channel;
        m_switchTime[slot] = now;
    }
}

// Needs a working task. Each channel of a window is offered for closing, and the handler decides
// whether the window is the tour's to close.
void CProcessMonitorProject::CloseTaskWindows()
{
    const int windows = std::min(m_pWorkTask->GetWindowCount(), static_cast<int>(XMLTask::kMaxWindows));
    for (int i = 0; i < windows; ++i) {
        if (m_pHandler->IsBusy(i))
            continue;
        XMLWindow* window = m_pWorkTask->GetWindow(i);
        if (!window)
            continue;
        for (const auto& channel : window->Channels())
            m_pHandler->CloseChannel(channel->id, channel->no, i);
    }
}
