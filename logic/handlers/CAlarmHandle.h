#pragma once

#include "CAlarmClock.h"
#include "InnerMsg.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class CAlarmLinkChannel;

// Decides, on a thread of its own, whether each device alarm is armed at its time, and hands
// armed alarms to the user interface for linkage (message 4) and alarm starts to the alarm log
// (message 5). The message pump only copies the alarm into the queue, so a burst never blocks it;
// the thread sleeps while the queue is empty and wakes on the push. Once a burst has drained and
// the queue stayed empty for a quiet period, and again once the pop-up video its linkages opened
// has run its stay, the thread hands the heap's freed memory back: a flood and its video free
// megabytes across the threads' arenas, which the client's heap settings would keep.
class CAlarmHandle : public QThread
{
public:
    static CAlarmHandle* GetInstance();
    static void ReleaseInstance();

    virtual void Start(int priority);
    // Drops what is queued, sets the stop flag, wakes the thread and waits (timeout_ms < 0:
    // without limit); whether the thread ended.
    virtual bool Stop(int timeout_ms);

    // A copy of the message joins the queue and wakes the thread; called on the pump's thread.
    void PushMsg(const Inner_Msg_t& message);

    // What hands the heap's freed memory back (GiveBackFreedHeapMemory by default), run on the
    // handler's thread once the queue has stayed empty for quiet_ms after alarms were handled,
    // and once more when the longest stay of the pop-up windows linked alarms opened, and
    // videoStop_ms beside, have passed with the queue empty; those periods by the clock given
    // (the steady clock when none is). Any thread, while the handler has no period under way.
    void SetHeapTrim(std::function<void()> trim, int quiet_ms, int videoStop_ms,
                     std::shared_ptr<CAlarmClock> clock = nullptr);

    // Whether the alarm time lies in the linkage record's schedule for its weekday: a period
    // holds both its begin and end second; a day's first empty period ends its list.
    static bool IsInSchedule(const CAlarmLinkChannel& link, time_t alarmTime);
    // The linkage source of an alarm kind: 1 alarm input, 2 the device, 0 a video channel.
    static int ChannelTypeOf(int alarmKind);

protected:
    void run() override;

private:
    CAlarmHandle();
    ~CAlarmHandle() override;

    // Handles the oldest queued message; -1 when the queue was empty.
    int ProcessOne();
    void CheckAlarm(int devId, int channel, int alarmKind, int alarmState, int alarmTime);
    void ClearQueue();
    // The linked alarm's pop-up windows play until their longest stay has run; the video's
    // memory is freed once they stopped. The handler's thread.
    void NoteLinkedVideo(const CAlarmLinkChannel& linkage);

    std::atomic<bool> m_bStop{false};
    // Standard, not Qt's: a QWaitCondition lets go of and takes back a QMutex inside Qt, which
    // ThreadSanitizer cannot see, so it took the waiting thread for the holder of the lock.
    std::mutex m_queueMutex;
    // A deque gives back its memory as a flood drains; a list would keep room for the longest
    // backlog ever queued, a thousand messages per megabyte.
    std::deque<Inner_Msg_t> m_queue;
    // Signalled, under m_queueMutex, by a push and by the stop.
    std::condition_variable m_queueWake;
    // Under m_queueMutex.
    std::function<void()> m_heapTrim;
    std::chrono::milliseconds m_trimQuiet;
    std::chrono::milliseconds m_videoStop;
    std::shared_ptr<CAlarmClock> m_clock;
    // When the pop-up video of the alarms handled has stopped; the handler's thread.
    CAlarmClock::TimePoint m_videoStoppedAt;
};
