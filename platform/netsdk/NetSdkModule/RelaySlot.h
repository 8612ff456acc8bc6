#pragma once

#include <condition_variable>
#include <mutex>

// Depth of relay calls on the calling thread; see RelaySlot::Set.
int& RelayCallDepth();

// A callback with its user value that the library calls from its own threads. Replacing or
// clearing it waits until no call of the old one is running, so the caller may free what the
// old user value points to right after. A callback that replaces a slot from inside a relay
// call does not wait (it would wait for itself).
template <typename Function>
class RelaySlot
{
public:
    void Set(Function function, void* user)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_function = function;
        m_user = user;
        if (RelayCallDepth() == 0)
            m_idle.wait(lock, [this] { return m_in_flight == 0; });
    }

    bool IsSet() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_function != nullptr;
    }

    // Calls the callback with the arguments and the user value; false when none is set.
    template <typename... Arguments>
    bool Call(Arguments... arguments)
    {
        Function function = nullptr;
        void* user = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_function)
                return false;
            function = m_function;
            user = m_user;
            ++m_in_flight;
        }
        ++RelayCallDepth();
        function(arguments..., user);
        --RelayCallDepth();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (--m_in_flight == 0)
            m_idle.notify_all();
        return true;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    Function m_function = nullptr;
    void* m_user = nullptr;
    int m_in_flight = 0;
};
