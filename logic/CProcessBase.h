#pragma once

#include "CAtomicCounter.h"
#include "CLockedMap.h"
#include "InnerMsg.h"

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

// A logic module: a thread that takes the envelopes of its own queue one at a time, in the order
// they were posted, and dispatches them by kind to its hooks. An idle module sleeps until an
// envelope is posted to it or it is stopped. It numbers the requests it sends,
// keeps them until their response comes back, and parks messages that wait for a chained
// request. Modules never call each other: every exchange is a copied envelope through the router.
class CProcessBase : public QThread
{
public:
    // The owner is expected to Stop() a module before deleting it; a module destroyed while
    // running is stopped here as a last resort.
    static constexpr unsigned long kDestroyWait_ms = 5000;
    // The longest an idle module sleeps before it looks at its queue and stop flag again; a
    // posted envelope or Stop wakes it at once.
    static constexpr unsigned long kIdleSleep_ms = 10;

    CProcessBase(CProcessBase* router, bool forwardAll);
    ~CProcessBase() override;

    // Priority as QThread::Priority; 7 inherits the creating thread's priority.
    virtual void Start(int priority);
    // Sets the stop flag and waits up to timeout_ms for the loop to end (-1 without limit).
    // Envelopes still queued are not processed. Returns whether the thread ended.
    virtual bool Stop(int timeout_ms);

    // Appends a copy to the target's queue; callable from any thread. -1 without a target.
    static int PostMsg(CProcessBase* target, const Inner_Msg_Envelope_t& envelope);
    // Sends from this module to the target, or to the router when the target is null; -1 when
    // there is neither. A request first gets this module's next number in nSeq and is kept in
    // the pending map until its response arrives.
    int SendMsg(Inner_Msg_Envelope_t& envelope, CProcessBase* target = nullptr);
    // The answer to a request: same body, kind response, module ids swapped, nResult = value.
    static void MakeResponse(const Inner_Msg_Envelope_t& request, Inner_Msg_Envelope_t& response, int value);

    int NextSeq();
    int AddPendingRequest(const Inner_Msg_Envelope_t& envelope);
    int TakePendingRequest(int seq, Inner_Msg_Envelope_t& request);
    int SaveWaitingMsg(const Inner_Msg_Envelope_t& envelope);
    int TakeWaitingMsg(int key, Inner_Msg_Envelope_t& envelope);

protected:
    void run() override;

    // Hooks, called on the module's own thread only. OnRequest returns 0 when the handler has
    // answered itself (or will later); any other value is sent back as the answer's nResult.
    virtual int OnRouteMessage(const Inner_Msg_Envelope_t& envelope);
    virtual int OnRequest(const Inner_Msg_Envelope_t& request);
    virtual int OnNotify(const Inner_Msg_Envelope_t& notify);
    virtual int OnResponse(const Inner_Msg_Envelope_t& response, const Inner_Msg_Envelope_t& request);

    // Kind dispatch of one envelope, without routing; the hub uses it for its own messages.
    void DispatchByKind(const Inner_Msg_Envelope_t& envelope);

    CProcessBase* Router() const { return m_pRouter; }

private:
    // Handles the oldest queued envelope; false when the queue was empty.
    bool ProcessOne();
    // Module thread: sleeps until an envelope is queued, the stop flag is set or the idle
    // period has passed.
    void WaitForWork();
    // Any thread: sets the stop flag and wakes the module.
    void RequestStop();
    bool WaitForLoopEnd(QDeadlineTimer deadline);

    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bLoopEnded{false};
    CProcessBase* m_pRouter = nullptr;
    bool m_bForwardAll = false;

    // A deque gives back its memory as a burst drains; a list would keep room for the longest
    // backlog ever queued.
    std::deque<Inner_Msg_Envelope_t> m_queue;
    std::mutex m_queueMutex;
    std::condition_variable m_queueWake;

    CLockedMap<Inner_Msg_Envelope_t> m_pending;
    CAtomicCounter m_seqCounter;

    CLockedMap<Inner_Msg_Envelope_t> m_waiting;
    CAtomicCounter m_waitingKeyCounter;
};
