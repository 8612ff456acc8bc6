#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

struct mosquitto;

// Runs one libmosquitto client's connection on a thread of its own, joining the broker again
// after it went away, until Stop: the thread ends at a flag, never cancelled (a cancelled thread
// leaves libmosquitto's and the sanitizers' state half-done), and a disconnect cannot race a
// reconnect the way it can in libmosquitto's own loop thread. The client must be connected (or
// its connection begun) and made with threading on (mosquitto_threaded_set) before Start; its
// callbacks run on this thread. Start and Stop on the owner's thread.
class MqttLoopThread
{
public:
    explicit MqttLoopThread(mosquitto* client);
    ~MqttLoopThread();
    MqttLoopThread(const MqttLoopThread&) = delete;
    MqttLoopThread& operator=(const MqttLoopThread&) = delete;

    void Start();
    // Disconnects the client and waits for the thread; the client may then be destroyed.
    void Stop();

private:
    void Run();

    mosquitto* m_pClient = nullptr;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_stopped;
    std::atomic<bool> m_bStop{false};
};
