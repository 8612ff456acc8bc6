#pragma once

#include <condition_variable>
#include <mutex>

// The door through which one owner (a stream port, a player) calls its caller's callbacks. A
// callback passes only while the door is open; once Close has returned, none begins. Close waits
// for nothing, so that it may be called from any callback; AwaitRunning waits for the callbacks
// already running, except on a thread that runs a callback itself, which might wait for one that
// waits for it.
//
// Any thread.
class CallbackGate
{
public:
    CallbackGate() = default;
    CallbackGate(const CallbackGate&) = delete;
    CallbackGate& operator=(const CallbackGate&) = delete;

    // Runs call unless the door is closed; false when it did not run.
    template <typename Call>
    bool Pass(Call&& call)
    {
        if (!Enter())
            return false;
        const Running running(this);
        call();
        return true;
    }
    void Close();
    // Until no callback runs through the door; at once on a thread that runs a callback.
    void AwaitRunning();
    // This thread runs a caller's callback of this library (through any door, or in a Running).
    static bool InACallback();

    // Marks the thread as running a callback while it lives: one that passes through gate, when
    // given, or one that belongs to no owner (an account's event).
    class Running
    {
    public:
        explicit Running(CallbackGate* gate = nullptr);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        CallbackGate* const m_pGate;
    };

private:
    bool Enter();
    void Leave();

    std::mutex m_lock;
    std::condition_variable m_left;
    bool m_bClosed = false; // under m_lock
    int m_nRunning = 0;     // under m_lock
};
