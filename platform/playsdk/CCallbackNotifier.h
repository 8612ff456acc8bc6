#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Runs notices to the caller (file end, file index ready) on one thread of their own. The
// client answers a file end by stopping, closing and reopening the same port, which must not
// happen on the port's own decode thread.
class CCallbackNotifier
{
public:
    static CCallbackNotifier& Instance();
    void Post(std::function<void()> notice);

private:
    CCallbackNotifier();
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_notices;
    std::thread m_thread;
};
