#pragma once

#include "CAtomicCounter.h"
#include "InnerMsg.h"
#include "LiveOpenLogins.h"
#include "ReopenTarget.h"

#include <QMutex>
#include <QPoint>

#include <QString>

#include <functional>
#include <map>

class CPlayWndInfo;

// The mouse event of a device's own screen shown in a live window, in cell coordinates.
struct MouseEventRecord_t
{
    int nWndNo = 0;
    int nMouseType = 0;
    int nDownUp = 0;
    QPoint point;
    int nWidth = 0;
    int nHeight = 0;
};

// The user interface's single entry for what it asks of devices and live streams. Requests
// become messages to the logic through the main window; the play state of the affected windows
// is kept here too. The replies and notifications that come back (OnResponse, OnNotify) run on
// the main window's message pump and reach the pages through its queued signals.
class CDeviceHandle
{
public:
    static CDeviceHandle* GetInstance();
    static void ReleaseInstance();

    // Parks a message until a reply refers to it; its key.
    int SaveWaitingMsg(Inner_Msg_t message);
    // 0 with the message parked under the key, which is removed; -1 when none is.
    int TakeWaitingMsg(int key, Inner_Msg_t& message);

    void LoginDevice(int devId);
    void LogoutDevice(int devId);
    void CloseDeviceAndLogout(int devId, int loginHandle, int sdkFactory);
    // Stops the device's windows; false when it has none. logoutAfter: the reply logs it out.
    bool StopDeviceViews(int devId, bool logoutAfter);
    // Opens the channel's live view in the window. GUI thread, or the message pump when a login
    // or device-information reply opens a parked view; the channel's state is shared with the
    // live-view module's thread and changed in one step (ClaimChannelOpen).
    void OpenRealPlay(int devId, int channel, int streamType, int wndNo, int wndKind, int unused1 = 0, int unused2 = 0,
                      int unused3 = 0, int unused4 = 0, int openArg = 0);
    // Takes the channel (its key) for a live page's open: true, with the channel marked as
    // waiting for the open's answer, when the answer to its last open has come; false, changing
    // nothing, while one is on its way. Only that answer marks the channel answered again. Any
    // thread.
    static bool ClaimChannelOpen(const QString& channelKey);
    // Marks a live window (page x 1000 + index) as showing the target's channel and waiting for
    // its device: the live-view pages' reconnect timers open it once the device is logged in.
    // GUI thread, or the message pump for a window whose open failed on a login found lost.
    void WaitForReopen(int wndNo, const ReopenTarget& target);
    // Posts the open of a waiting window's channel as its record holds it, numbered in the record;
    // the caller has claimed the channel (ClaimChannelOpen). GUI thread.
    void ReopenWindow(CPlayWndInfo& wnd, int wndNo);
    // GUI thread.
    void SwitchStream(int wndNo);
    // GUI thread, or the message pump through OpenRealPlay.
    void CloseWindow(int wndNo, int wndKind);
    // GUI thread.
    void CloseChannel(int devId, int channel);
    void CloseAllWindows();
    // Refused, with the no-right notice, for a user without the playback rights of the menu
    // and of the channel.
    void StartInstantPlayback(int devId, int channel, int wndNo);
    void StopInstantPlayback(int devId, int channel);
    void PauseInstantPlayback(int devId, int channel, int pause);
    void SeekInstantPlayback(int devId, int channel, int position);
    void SetShowWndCount(int count);
    void StartTalk(int devId, int audioType);
    void StopTalk(int devId);
    // Tells the logic that the device's login lostHandle is gone: the streams of that login stop.
    void NotifyDeviceDisconnected(int devId, int lostHandle);
    void StartLocalRecord(const CPlayWndInfo& wnd);
    void StopLocalRecord(const CPlayWndInfo& wnd);
    void StopChannelRecord(int devId, int channel);
    // The free-space test of a recording folder: -1 unreadable, -2 no more than limit_mb free, else 0.
    using FreeSpaceCheck = std::function<int(const QString& path, int limit_mb)>;
    // Tests measure free space their own way; null restores the drive's own.
    void SetFreeSpaceCheck(FreeSpaceCheck check);
    // -1 no recording folder set, -2 its drive unreadable or full even after recycling, else 0.
    int ToggleLocalRecord(int wndNo);
    int StartAllLocalRecords();
    void StopAllLocalRecords();
    bool CaptureWindow(int wndNo, const QString& picturePath, int extra);
    bool OpenSound(const CPlayWndInfo& wnd);
    bool CloseSound(const CPlayWndInfo& wnd);
    // The colours of the active window of the page whose image-adjust dialog is open, when the
    // grid shows that window.
    bool SetColor(int brightness, int contrast, int saturation, int hue);
    bool GetColor(const CPlayWndInfo* wnd);
    bool SetVolume(const CPlayWndInfo& wnd, int volume);
    bool GetVolume(const CPlayWndInfo& wnd);
    // A PTZ command for the page's active window, dropped when the grid does not show that
    // window; speed 0 takes the page's speed.
    void SendPtzCommand(int page, int command, int parameter, int speed);
    // The same for a named window of the page (0-74), so the stop of a held button reaches the
    // camera that got its start even when the active window changed in between.
    void SendPtzCommandToWindow(int page, int wndIndex, int command, int parameter, int speed);
    void NotifyDeviceAdded(int devId);
    void NotifyDeviceDeleted(int devId);
    void NotifyDeviceModified(int devId);
    void RefreshCloudDeviceState(int flag);
    void SendMouseEvent(const MouseEventRecord_t& event);

    // A reply and the request it answers; 0. Message pump.
    int OnResponse(const Inner_Msg_t& request, const Inner_Msg_t& response);
    // A notification; 0 (-1 when an alarm link's record is gone). Message pump.
    int OnNotify(Inner_Msg_t& message);

    // The window of a number by its kind: 2 alarm pop-up, 4 configuration preview, 5 e-map,
    // every other kind a live window (page x 1000 + index); null out of range.
    static CPlayWndInfo* FindWindow(int wndNo, int wndKind);
    static CPlayWndInfo* LiveWindow(int wndNo);

private:
    CDeviceHandle();

    static void Post(Inner_Msg_t& message);
    // Starts the recording when the folder's drive has room; see ToggleLocalRecord.
    int StartRecordChecked(const CPlayWndInfo& wnd);
    // Resets every live and alarm window showing the device; whether any did.
    bool ResetDeviceWindows(int devId, bool resetCells);
    // Posts the window's stop; its video stops drawing at once (see StopDrawingInto).
    void PostStopWindow(const CPlayWndInfo& wnd, int wndNo);
    // The widget (its key in CHandleRegistry) shows no more of its closed stream: the frame
    // player lets go of it now on the GUI thread, or as soon as the GUI thread runs when the
    // message pump closes it.
    static void StopDrawingInto(int32_t widgetKey);
    // The stop request of the window's view, built without posting it.
    static Inner_Msg_t StopWindowMsg(const CPlayWndInfo& wnd, int wndNo);
    // Ends the views of a channel after a failure: cells reset with the text, channel idle; a
    // window or cell waiting for its device keeps its channel.
    void CloseChannelViews(int devId, int channel, const QString& text);
    void SetChannelIdle(int devId, int channel);
    void UpdateRecordIcon(int devId, int channel, int iconState);
    // 3 recording, 2 live without recording, 0 not live.
    static int RecordIconState(const CPlayWndInfo& wnd);
    void UpdateRecordState(const Inner_Msg_t& request);

    void OnStopWindowReply(const Inner_Msg_t& request);
    void OnStopChannelReply(const Inner_Msg_t& request);
    void OnStopDeviceReply(const Inner_Msg_t& request, const Inner_Msg_t& response);
    void OnExchangeReply(const Inner_Msg_t& request);
    void OnSwitchStreamReply(const Inner_Msg_t& request, const Inner_Msg_t& response);
    void OnLoginReply(const Inner_Msg_t& request, const Inner_Msg_t& response);

    // Pump thread: whether a live window whose open of that number failed is to wait for its
    // device, the login the open went out on being lost or replaced; an open that failed on a
    // login still standing is kept for BringBackFailedOpens.
    bool WaitsAfterFailedOpen(int wndNo, int32_t number);
    // Pump thread: the live windows whose opens failed on the lost login, still closed, wait for
    // the device, unless the operator has logged it out.
    void BringBackFailedOpens(int devId, int lostHandle);

    void OnDeviceDisconnect(Inner_Msg_t& message);
    // Message pump: the answer to a live page's open marks its channel answered, unless it is the
    // failure of an older open of a window that has opened the channel again since.
    void OnRealPlayResult(const Inner_Msg_t& message);
    int OnAlarmLink(const Inner_Msg_t& message);
    void OnRealPlayClosed(const Inner_Msg_t& message);
    void OnRefreshWindows(const Inner_Msg_t& message, bool enable);
    void OnRecordClosed(const Inner_Msg_t& message);
    void OnPictureFile(const Inner_Msg_t& message);

    // The login each live window's last open went out on.
    LiveOpenLogins m_liveOpens;
    std::map<int, Inner_Msg_t> m_waitingMsgs;
    QMutex m_waitingMutex;
    CAtomicCounter m_waitingKeys;
    FreeSpaceCheck m_freeSpaceCheck;
};
