#pragma once

#include "AlarmEvent.h"
#include "InnerMsg.h"

#include <QString>

class CPlayWndInfo;
class QTreeWidgetItem;

// The main window's operations that the handlers call: the one way into the logic, and the
// signals through which the pages learn about changes. The handlers call them from the message
// pump's thread, so each must only emit (queued) or copy.
class IMainWindowCalls
{
public:
    virtual ~IMainWindowCalls() = default;

    // A request is first numbered (nSeq) and remembered until its reply; 0.
    virtual int PostLogicMsg(Inner_Msg_t& message) = 0;
    // The tree icon of a channel or alarm output.
    virtual void EmitSetChannelImage(long devId, int channel, int state, bool singleCamera, bool alarm) = 0;
    virtual void EmitSetDevImage(long devId, int state, bool singleCamera) = 0;
    virtual void EmitCreateDevChannelItem(QTreeWidgetItem* item, long devId, int channels, int extra,
                                          bool singleCamera) = 0;
    virtual void EmitLoginDevice(long devId) = 0;
    // Announced only when bit 0 of the flags is set; 0.
    virtual int EmitLogoutDevice(long devId, long orgId, int flags) = 0;

    // Page type 0 live page, 1 alarm pop-up; other page types reset nothing.
    virtual void EmitResetWnd(int wndNo, int pageType) = 0;
    // Enabled: the cell repaints its idle picture. Page types 0 live, 2 playback, 4 configuration
    // preview, 5 e-map.
    virtual void SetEnableRefresWnd(int wndNo, bool enable, int pageType) = 0;
    virtual void EmitSetFunctionParam(int wndNo, int mode) = 0;
    virtual void EmitChangeShowWnd(int count) = 0;
    virtual void EmitFreshRtMonitor(int wndNo) = 0;
    virtual void EmitSetWndBtnState(int wndNo, int button, int state) = 0;
    virtual void EmitSetWndMessage(int wndNo, int wndType, const QString& text) = 0;
    virtual void EmitSetWndTitle(int wndNo, int wndType, const QString& title) = 0;
    virtual void EmitSetActiceWnd(int wndNo) = 0;
    virtual void EmitRefreshWndBtnStatus(CPlayWndInfo* wnd) = 0;
    virtual void EmitStartReconnectTimer() = 0;
    virtual void EmitOnLogicMsgNotify(Inner_Msg_t& message) = 0;
    virtual void EmitShowTipMessage(const QString& text, bool show, int type) = 0;
    // The playback page's tool bar: its playback controls and its sound controls.
    virtual void EmitSetToolBtnEnable(bool playback, bool sound) = 0;
    virtual void EmitShowAlarmVideoDlg() = 0;
    virtual void EmitShowEmap() = 0;
    // Stores an operation-log row: an OperationLogMsg with its UTF-8 text in szText1.
    virtual void InsertOperateLog(Inner_Msg_t message) = 0;

    // The main window's alarm pop-up and e-map dialogs; linkage skips a dialog it lacks.
    virtual bool HasAlarmVideoDlg() const = 0;
    // The linkage copy of the event may be used only during the call.
    virtual void AlarmVideoOnAlarm(Alarm_Event_t event) = 0;
    virtual bool HasEmapDlg() const = 0;
    virtual void EmapAlarm(long devId, int channel, int typeFlag, int status) = 0;
    virtual void EmapAlarmClear(long devId) = 0;

    // The main window installs itself when it is built and removes itself (null) when it goes.
    static void Install(IMainWindowCalls* mainWindow);
    static IMainWindowCalls* Installed();
};
