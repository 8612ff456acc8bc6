/*
 * Keeps two counts: callbacks running through one gate, under its lock, and callbacks running on
 * this thread, across all gates. Pass enters first, and its Running object leaves on destruction,
 * even when the callback throws.
 */
#include "CallbackGate.h"

namespace {

// Callbacks of this library this thread runs, one inside another when a callback's call raises one.
thread_local int t_callbacksRunning = 0;

} // namespace

bool CallbackGate::Enter()
{
    // Check and count share one lock hold, so a callback is either counted before Close or
    // refused.
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_bClosed)
        return false;
    ++m_nRunning;
    return true;
}

void CallbackGate::Leave()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (--m_nRunning == 0)
        m_left.notify_all();
}

void CallbackGate::Close()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bClosed = true;
}

void CallbackGate::AwaitRunning()
{
    if (InACallback())
        return;
    std::unique_lock<std::mutex> lock(m_lock);
    m_left.wait(lock, [this] { return m_nRunning == 0; });
}

bool CallbackGate::InACallback()
{
    return t_callbacksRunning > 0;
}

CallbackGate::Running::Running(CallbackGate* gate)
    : m_pGate(gate)
{
    ++t_callbacksRunning;
}

CallbackGate::Running::~Running()
{
    --t_callbacksRunning;
    if (m_pGate)
        m_pGate->Leave();
}
