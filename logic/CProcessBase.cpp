#include "CProcessBase.h"

#include <QDebug>

CProcessBase::CProcessBase(CProcessBase* router, bool forwardAll)
    : m_pRouter(router)
    , m_bForwardAll(forwardAll)
{
}

CProcessBase::~CProcessBase()
{
    if (isRunning()) {
        RequestStop();
        if (!WaitForLoopEnd(QDeadlineTimer(kDestroyWait_ms))) {
            // A hook that never returns would make QThread abort the whole process.
            qWarning("CProcessBase: module thread did not end within %lu ms; terminating it", kDestroyWait_ms);
            terminate();
            wait();
        }
    }
    // Queued envelopes, unanswered requests and parked messages go with the members.
}

void CProcessBase::Start(int priority)
{
    start(static_cast<QThread::Priority>(priority));
}

bool CProcessBase::Stop(int timeout_ms)
{
    RequestStop();
    qDebug() << "CProcessBase::Stop, timeout" << timeout_ms << "ms";
    return WaitForLoopEnd(timeout_ms < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeout_ms));
}

bool CProcessBase::WaitForLoopEnd(QDeadlineTimer deadline)
{
    if (!wait(deadline))
        return false;
    // Pairs with the store at the end of run(). QThread::wait already orders the loop's last
    // steps before this point, but through primitives a thread checker cannot follow.
    m_bLoopEnded.load(std::memory_order_acquire);
    return true;
}

int CProcessBase::PostMsg(CProcessBase* target, const Inner_Msg_Envelope_t& envelope)
{
    if (!target)
        return -1;
    bool wasEmpty = false;
    {
        std::lock_guard<std::mutex> lock(target->m_queueMutex);
        wasEmpty = target->m_queue.empty();
        target->m_queue.push_back(envelope);
    }
    // The module sleeps only on an empty queue, so only the first envelope of a run wakes it;
    // during a burst the senders make no wake-up calls.
    if (wasEmpty)
        target->m_queueWake.notify_one();
    return 0;
}

int CProcessBase::SendMsg(Inner_Msg_Envelope_t& envelope, CProcessBase* target)
{
    if (!target)
        target = m_pRouter;
    if (!target)
        return -1;
    if (envelope.nMsgType == INNER_MSG_REQUEST) {
        envelope.nSeq = NextSeq();
        AddPendingRequest(envelope);
    }
    return PostMsg(target, envelope);
}

void CProcessBase::MakeResponse(const Inner_Msg_Envelope_t& request, Inner_Msg_Envelope_t& response, int value)
{
    static_cast<Inner_Msg_t&>(response) = request;
    response.nSrcModule = request.nDstModule;
    response.nDstModule = request.nSrcModule;
    response.nMsgType = INNER_MSG_RESPONSE;
    response.nResult = value;
}

int CProcessBase::NextSeq()
{
    return m_seqCounter.Increment();
}

int CProcessBase::AddPendingRequest(const Inner_Msg_Envelope_t& envelope)
{
    // A second request under the same number replaces the first.
    Inner_Msg_Envelope_t copy = envelope;
    m_pending.Insert(copy, [](const Inner_Msg_Envelope_t& request) { return request.nSeq; });
    return 0;
}

int CProcessBase::TakePendingRequest(int seq, Inner_Msg_Envelope_t& request)
{
    return m_pending.Take(seq, request);
}

int CProcessBase::SaveWaitingMsg(const Inner_Msg_Envelope_t& envelope)
{
    Inner_Msg_Envelope_t copy = envelope;
    return m_waiting.Insert(copy, [this](const Inner_Msg_Envelope_t&) { return m_waitingKeyCounter.Increment(); });
}

int CProcessBase::TakeWaitingMsg(int key, Inner_Msg_Envelope_t& envelope)
{
    return m_waiting.Take(key, envelope);
}

void CProcessBase::run()
{
    while (!m_bStop) {
        if (!ProcessOne())
            WaitForWork();
    }
    m_bLoopEnded.store(true, std::memory_order_release);
}

void CProcessBase::WaitForWork()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    m_queueWake.wait_for(lock, std::chrono::milliseconds(kIdleSleep_ms),
                         [this] { return m_bStop || !m_queue.empty(); });
}

void CProcessBase::RequestStop()
{
    {
        // Set under the queue's lock, so a module about to sleep cannot miss it.
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_bStop = true;
    }
    m_queueWake.notify_all();
}

bool CProcessBase::ProcessOne()
{
    Inner_Msg_Envelope_t envelope{};
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (m_queue.empty())
            return false;
        envelope = m_queue.front();
        m_queue.pop_front();
    }
    if (m_bForwardAll)
        OnRouteMessage(envelope);
    else
        DispatchByKind(envelope);
    return true;
}

void CProcessBase::DispatchByKind(const Inner_Msg_Envelope_t& envelope)
{
    switch (envelope.nMsgType) {
    case INNER_MSG_REQUEST: {
        const int result = OnRequest(envelope);
        if (result != 0 && m_pRouter) {
            Inner_Msg_Envelope_t response{};
            MakeResponse(envelope, response, result);
            PostMsg(m_pRouter, response);
        }
        break;
    }
    case INNER_MSG_RESPONSE: {
        Inner_Msg_Envelope_t request{};
        if (TakePendingRequest(envelope.nSeq, request) == 0)
            OnResponse(envelope, request);
        break;
    }
    case INNER_MSG_NOTIFY:
        OnNotify(envelope);
        break;
    default:
        break;
    }
}

int CProcessBase::OnRouteMessage(const Inner_Msg_Envelope_t&)
{
    return 0;
}

int CProcessBase::OnRequest(const Inner_Msg_Envelope_t&)
{
    return 0;
}

int CProcessBase::OnNotify(const Inner_Msg_Envelope_t&)
{
    return 0;
}

int CProcessBase::OnResponse(const Inner_Msg_Envelope_t&, const Inner_Msg_Envelope_t&)
{
    return 0;
}
