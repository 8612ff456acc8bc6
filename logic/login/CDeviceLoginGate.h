#pragma once

#include <condition_variable>
#include <mutex>
#include <set>

// Lets one thread at a time log a given device in or out, while logins of other devices go on
// at once: a slow or failing device never holds up the others.
class CDeviceLoginGate
{
public:
    // Holds the device's passage for its lifetime.
    class Pass
    {
    public:
        Pass(CDeviceLoginGate& gate, int deviceId);
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

    private:
        CDeviceLoginGate& m_gate;
        int m_nDevId = 0;
    };

private:
    void Enter(int deviceId);
    void Leave(int deviceId);

    std::mutex m_mutex;
    std::condition_variable m_left;
    std::set<int> m_busy;
};
