#include "MqttLoopThread.h"

#include <mosquitto.h>

#include <chrono>

namespace {

// One pass of the loop, and the pause between attempts to join a broker that went away.
constexpr int kLoopStep_ms = 100;
constexpr auto kRejoinPause = std::chrono::milliseconds(200);

} // namespace

MqttLoopThread::MqttLoopThread(mosquitto* client)
    : m_pClient(client)
{
}

MqttLoopThread::~MqttLoopThread()
{
    Stop();
}

void MqttLoopThread::Start()
{
    if (!m_thread.joinable())
        m_thread = std::thread(&MqttLoopThread::Run, this);
}

void MqttLoopThread::Stop()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bStop = true;
    }
    m_stopped.notify_all();
    if (!m_thread.joinable())
        return;
    // Sent by the loop's last pass when it still can; the broker copes either way.
    mosquitto_disconnect(m_pClient);
    m_thread.join();
}

void MqttLoopThread::Run()
{
    while (!m_bStop) {
        if (mosquitto_loop(m_pClient, kLoopStep_ms, 1) == MOSQ_ERR_SUCCESS)
            continue;
        std::unique_lock<std::mutex> lock(m_lock);
        if (m_stopped.wait_for(lock, kRejoinPause, [this] { return m_bStop.load(); }))
            return;
        lock.unlock();
        mosquitto_reconnect(m_pClient);
    }
}
