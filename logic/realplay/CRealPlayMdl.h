#pragma once

#include "CProcessBase.h"
#include "IReplayOwner.h"
#include "RealPlayEnvironment.h"
#include "RealPlayMessages.h"

#include <QString>
#include <QWidget>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class CPeriodicThread;
class CRealPlaySession;

// The live-view logic module: owns one stream worker per device channel shown live, however many
// windows show it. It opens channels in windows and shares running streams with more windows,
// closes windows, stops channels and devices, exchanges windows, switches main and sub stream,
// records, takes snapshots, sets sound, colour, volume and drawing, runs instant playback, and
// tells the user interface what happened.
//
// Threads: handlers run on the module thread; the stream watchdog, the SDK-event thread and the
// recording disk watch have their own. Every use of the stream table and every operation on a
// worker holds the table lock, so one worker is driven by one thread at a time.
class CRealPlayMdl : public CProcessBase, public IReplayOwner
{
public:
    // Kind of the SDK message callback through which network SDKs report stream events.
    static constexpr int kStreamEventCallbackKind = 10;
    // The recording drive counts as full at or below this free space.
    static constexpr int kFreeSpaceFull_MiB = 1;

    CRealPlayMdl(CProcessBase* router, const RealPlayEnvironment& environment = RealPlayEnvironment::Default());
    // Stops the disk watch, the event thread and the watchdog, then every stream.
    ~CRealPlayMdl() override;

    // The network SDK's stream-event callback (kind 10): queues the event for the event thread.
    static void StreamEventCallback(int sdkHandle, int eventCode, void* user);

    void OnReplayProgress(int deviceId, int channel, int position, qint64 time_s) override;

protected:
    int OnRequest(const Inner_Msg_Envelope_t& request) override;
    int OnNotify(const Inner_Msg_Envelope_t& notify) override;

private:
    using SessionTable = std::map<QString, std::unique_ptr<CRealPlaySession>>;
    struct StreamEvent
    {
        int sdkHandle = 0;
        int eventCode = 0;
    };

    // Open, close, stop, exchange, switch.
    void OpenRealPlay(const Inner_Msg_Envelope_t& message);
    // The open's result: the stream started in the window, or the window added to the running
    // stream unless a window of its kind shows it already (-14).
    int OpenInWindow(CRealPlaySession& session, const RealPlayOpenMsg& open);
    int CloseWindow(const Inner_Msg_Envelope_t& request);
    int StopChannel(const Inner_Msg_Envelope_t& request);
    int StopDevice(const Inner_Msg_Envelope_t& request);
    void DeviceLost(const Inner_Msg_Envelope_t& notify);
    // Stops and removes the device's running streams (only those of the login, when one is
    // named), closing recordings with the reason; false when the table held no stream record at
    // all.
    bool StopDeviceStreams(int deviceId, int recordingReason, bool clearStates, int loginHandle = 0);
    int ExchangeWindows(const Inner_Msg_Envelope_t& request);
    int SwitchStream(const Inner_Msg_Envelope_t& request);
    bool WatchStreams();
    bool HandleOneEvent();
    void QueueEvent(int sdkHandle, int eventCode);

    // Recording, snapshots, sound, colour, volume, drawing.
    int StartRecord(const Inner_Msg_Envelope_t& request);
    int StopRecord(const Inner_Msg_Envelope_t& request);
    // Stops the recording and reports the closed file with the reason (notification 12).
    void CloseRecording(CRealPlaySession& session, int reason);
    // Sends notification 12 for the worker's last recording file.
    void ReportClosedRecording(const CRealPlaySession& session, int reason);
    bool WatchRecordingDisk();
    void Capture(const Inner_Msg_Envelope_t& notify);
    void CaptureOnOpen(CRealPlaySession& session, int alarmType);
    // Captures into a new file named for the kind; 0 or -1, with the path and its time.
    int CaptureInto(CRealPlaySession& session, int captureKind, int pictureFormat, QString* path, qint64* time_s);
    void SetSound(const Inner_Msg_Envelope_t& notify, bool on);
    void SetColor(const Inner_Msg_Envelope_t& notify);
    void GetColor(const Inner_Msg_Envelope_t& notify);
    void SetVolume(const Inner_Msg_Envelope_t& notify);
    void GetVolume(const Inner_Msg_Envelope_t& notify);
    void Draw(const Inner_Msg_Envelope_t& notify, bool region);

    // Instant playback.
    void StartReplayQuery(const Inner_Msg_Envelope_t& notify);
    void OnReplaySearched(const Inner_Msg_Envelope_t& request, int fileCount);
    // Notification 31 for the window of the query: no replay came, for the reason given
    // (a ReplayRefusal) in its result.
    void NotifyNoReplay(const RealPlayReplayQueryMsg& query, int refusal);
    static void ReplaySearchCallback(const void* files, int count, void* user);
    void StopReplay(const Inner_Msg_Envelope_t& notify);
    // Ends the channel's instant playback: flag cleared and notification 30 when it stopped.
    void EndReplay(CRealPlaySession& session);
    void PauseReplay(const Inner_Msg_Envelope_t& notify);
    // Acts on the channel's worker under the table lock when the device and the worker exist.
    void ActOnReplay(const Inner_Msg_Envelope_t& notify, const std::function<void(CRealPlaySession&)>& act);
    void SeekReplay(const Inner_Msg_Envelope_t& notify);

    // The worker of the key, null when the table has none; the table lock is held.
    CRealPlaySession* FindSession(const QString& key) const;
    CRealPlaySession* FindSession(int deviceId, int channel) const;
    // A zeroed notification from this module.
    static Inner_Msg_Envelope_t NewNotification(int msgId, int dstModule);
    // Sends a notification to the user interface; fill sets its fields.
    void Notify(int msgId, const std::function<void(Inner_Msg_Envelope_t&)>& fill);
    // Sends a notification to the user interface holding one message view.
    template <typename View>
    void NotifyView(int msgId, const View& view)
    {
        Notify(msgId, [&view](Inner_Msg_Envelope_t& message) { WriteMsg(view, message); });
    }
    bool IsDeviceLoggedIn(int deviceId) const;
    // Sends the request's success answer; 0, so the framework sends nothing more.
    int AnswerDone(const Inner_Msg_Envelope_t& request);

    const RealPlayEnvironment m_environment;

    mutable std::mutex m_tableMutex;
    SessionTable m_sessions;

    std::mutex m_eventMutex;
    std::deque<StreamEvent> m_events;

    // Declared last: they call into the members above until they are stopped.
    std::unique_ptr<CPeriodicThread> m_pWatchdog;
    std::unique_ptr<CPeriodicThread> m_pEventThread;
    std::unique_ptr<CPeriodicThread> m_pDiskWatch;
};
