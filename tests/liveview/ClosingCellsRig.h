#pragma once

#include "CDataCenter.h"
#include "DeviceStatus.h"
#include "LivePageSimRig.h"

#include <QTest>

#include <functional>

// A live-page rig with one logged-in simulator device of sixteen channels, for tests that destroy
// what holds playing cells: the decoders must let go of every cell before it is gone and the
// streams must stop. GUI thread.
class ClosingCellsRig
{
public:
    static constexpr int kChannels = 16;
    static constexpr int kWait_ms = 30000;

    // Starts the live-page rig, handing the live-view module the hook it calls before a stream's
    // first window is attached, adds the device and waits for its login; false on any failure.
    bool Start(std::function<void()> windowAttaching = {})
    {
        static const QByteArray simConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "name": "hall", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 16}
  ]
})";
        if (!m_sim.Start(simConfig, {}, std::move(windowAttaching)))
            return false;
        m_devId = m_sim.AddDevice("hall", 1, "good");
        return m_devId != 0 && QTest::qWaitFor(
                                   [this] {
                                       return CDataCenter::GetInstance()->GetDeviceStatus(m_devId) ==
                                              DEVICE_LOGGED_IN;
                                   },
                                   kWait_ms);
    }

    void Stop() { m_sim.Stop(); }

    // Waits until live decoders draw into every one of the cells.
    template <typename Cells>
    bool WaitAllDrawn(const Cells& cells) const
    {
        return QTest::qWaitFor([&] { return m_sim.DrawsAll(cells); }, kWait_ms);
    }

    // Whether no live decoder draws into any of the cells; only the addresses are compared, so
    // the cells may be gone.
    template <typename Cells>
    bool NoneDrawn(const Cells& cells) const
    {
        for (QWidget* cell : cells) {
            if (m_sim.Draws(cell))
                return false;
        }
        return true;
    }

    // Waits until the store counts no stream open on the device's first channels.
    bool WaitStreamsClosed(int channels) const
    {
        return QTest::qWaitFor([&] { return !LivePageSimRig::AnyStreamOpen(m_devId, channels); }, kWait_ms);
    }

    LivePageSimRig& Sim() { return m_sim; }
    int DeviceId() const { return m_devId; }

private:
    LivePageSimRig m_sim;
    int m_devId = 0;
};
