/*
 * Passes hold a device id in a busy set, and a second Pass for that id blocks until the first is
 * destroyed.
 */
#include "CDeviceLoginGate.h"

CDeviceLoginGate::Pass::Pass(CDeviceLoginGate& gate, int deviceId)
    : m_gate(gate)
    , m_nDevId(deviceId)
{
    m_gate.Enter(deviceId);
}

CDeviceLoginGate::Pass::~Pass()
{
    m_gate.Leave(m_nDevId);
}

void CDeviceLoginGate::Enter(int deviceId)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_left.wait(lock, [&] { return m_busy.count(deviceId) == 0; });
    m_busy.insert(deviceId);
}

void CDeviceLoginGate::Leave(int deviceId)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_busy.erase(deviceId);
    }
    // Waiters for different devices share this condition, so waking just one could pick a thread
    // whose device is still busy.
    m_left.notify_all();
}
