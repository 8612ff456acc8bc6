#pragma once

#include "CLogicMdl.h"
#include "DeviceSimProcess.h"
#include "FixtureTree.h"
#include "RealPlayEnvironment.h"
#include "VideoWindow.h"

#include <QList>
#include <QMutex>

#include <atomic>
#include <functional>
#include <memory>

class CDecodeManager;
class CRealPlayMdl;
class CSdkManager;

// What the live-view tests share: the device simulator with the devices below, an installation
// whose data.xml holds them, the run tree's SDK description (NySDK and the play SDK), a
// decode-channel pool, and the devices logged in through NySDK as the login module leaves them
// (login handle in the record, status 2 in the store).
//   1 "Gate", 4 channels 352x288 (sub 176x144), a recording every minute on channels 0-2
//   2 "Yard", 2 channels 352x288, H.265 when the simulator offers it, no recordings
//   3 "Absent", in data.xml only: it never logs in
class RealPlayRig
{
public:
    RealPlayRig();
    ~RealPlayRig();

    // Starts everything; false with the reason in Failure().
    bool Start();
    QString Failure() const { return m_failure; }

    // The environment for a module or worker, with the rig's clock and free space and the given
    // thread periods.
    RealPlayEnvironment Environment(int period_ms) const;

    // The clock the workers see: the real time moved by this offset.
    void SetClockOffset(qint64 offset_s) { m_clockOffset_s = offset_s; }
    // The clock stands still at this time (0: it runs again).
    void FixClock(qint64 time_s) { m_fixedTime_s = time_s; }
    // Free space the disk watch sees, in MiB; -1: the query fails.
    void SetFreeSpace(int free_MiB) { m_free_MiB = free_MiB; }

    DeviceSimProcess& Sim() { return m_sim; }
    CSdkManager& SdkManager() { return *m_sdkManager; }
    CDecodeManager& DecodePool() { return *m_decodePool; }
    const FixtureTree& Tree() const { return m_tree; }
    QString RecordFolder() const { return m_tree.Root() + QStringLiteral("/records"); }
    // Bytes of every file in the recording folder.
    qint64 RecordedBytes() const;
    // The live decode channel a window is attached to, -1 when none.
    int DecodeChannelOf(QWidget* window) const;
    QString PictureFolder() const { return m_tree.Root() + QStringLiteral("/pictures"); }

private:
    bool LoginDevices();

    FixtureTree m_tree;
    DeviceSimProcess m_sim;
    std::unique_ptr<CSdkManager> m_sdkManager;
    std::unique_ptr<CDecodeManager> m_decodePool;
    std::atomic<qint64> m_clockOffset_s{0};
    std::atomic<qint64> m_fixedTime_s{0};
    std::atomic<int> m_free_MiB{100000};
    QString m_failure;
};

// The hub with the live-view module only, and what reaches the user interface.
class RealPlayHub
{
public:
    RealPlayHub(const RealPlayEnvironment& environment);
    ~RealPlayHub();

    void Post(const Inner_Msg_t& message);
    CRealPlayMdl* Module() const { return m_pModule; }
    // Messages of that id received so far.
    QList<Inner_Msg_t> Received(int msgId) const;
    int Count(int msgId) const { return static_cast<int>(Received(msgId).size()); }
    void Clear();
    // Handles everything posted before this call: a volume query answers after them.
    bool Drain();
    // The count-th message of that id, waiting for it; when it does not come, a message whose
    // result and words are all kMissing.
    static constexpr int kMissing = -999;
    Inner_Msg_t WaitFor(int msgId, int count = 1) const;

private:
    static int OnGuiMessage(const Inner_Msg_t* message, void* user);

    mutable QMutex m_mutex;
    QList<Inner_Msg_t> m_received;
    CRealPlayMdl* m_pModule = nullptr;
    std::unique_ptr<CLogicMdl> m_hub;
};

// A shown video window registered for messages.
class TestWindow
{
public:
    TestWindow();
    ~TestWindow();

    VideoWindow& Widget() { return m_window; }
    int32_t Key() const { return m_key; }
    int32_t Handle() const { return static_cast<int32_t>(m_window.winId()); }

private:
    VideoWindow m_window;
    int32_t m_key = 0;
};

namespace RealPlayMsg {

Inner_Msg_t Make(int msgId, int msgType, int deviceId, int channel);
// 160 for a window of a kind, with a drawing callback counting into a slot (-1: none).
Inner_Msg_t Open(int deviceId, int channel, int streamType, int kind, const TestWindow& window, int windowNumber,
                 int drawSlot = -1);
// 152 for one window.
Inner_Msg_t Close(int deviceId, int channel, int kind, const TestWindow& window);
Inner_Msg_t Request(int msgId, int deviceId, int channel);
Inner_Msg_t Notice(int msgId, int deviceId, int channel);

} // namespace RealPlayMsg
