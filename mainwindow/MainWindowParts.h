#pragma once

#include "CLoadSampler.h"
#include "InnerMsg.h"

#include <QString>

#include <functional>
#include <memory>

class CAlarmLinkChannel;
class QWidget;

// The alarm pop-up as the main window uses it; the pop-up's class implements it.
class IAlarmVideoDialog
{
public:
    virtual ~IAlarmVideoDialog() = default;
    virtual QWidget* Widget() = 0;
    // One starting alarm, from the message pump; the linkage is valid during the call only.
    virtual int OnAlarm(int key, int deviceId, int channel, int alarmType, CAlarmLinkChannel* linkage) = 0;
    virtual void StopTimer() = 0;
};

// The e-map viewer as the main window uses it; the viewer's class implements it. The window
// connects its sig_DelDevice and sig_DelGroupOrg to the viewer's slot_DelDevice(long,long) and
// slot_DelGroupOrg(long) when the viewer has them.
class IEMapDialog
{
public:
    virtual ~IEMapDialog() = default;
    virtual QWidget* Widget() = 0;
    // From the message pump.
    virtual void Alarm(long devId, int channel, int typeFlag, int status) = 0;
    virtual void AlarmClear(long devId) = 0;
};

// The playback page (the registry's page of its kind implements it) as the dispatcher hands it
// replies and notifications; on the pump thread.
class IPlaybackPageReplies
{
public:
    virtual ~IPlaybackPageReplies() = default;
    virtual void OnLogicMsgAck(const Inner_Msg_t& request, const Inner_Msg_t& response) = 0;
    virtual void OnLogicMsgNotify(const Inner_Msg_t& message) = 0;
    // A text in playback window `index` (0-8).
    virtual void ShowWndMessage(int index, const QString& text) = 0;
};

// The device-configuration page (the registry's page of its kind implements it) as the dispatcher
// hands it its parameter replies; on the pump thread.
class IDeviceConfigReplies
{
public:
    virtual ~IDeviceConfigReplies() = default;
    // The request's number, the reply's command and buffer key (CfgConfigMsg) and its result.
    virtual void OnGetParamReply(int seq, int command, int bufferKey, int result) = 0;
    virtual void OnSetParamReply(int seq, int command, int bufferKey, int result) = 0;
};

// The device-configuration page (the registry's page of its kind implements it) as the window's
// show slot reaches it; GUI thread.
class IDeviceConfigPage
{
public:
    virtual ~IDeviceConfigPage() = default;
    // Makes the device the page's current one; a device the page does not list changes nothing.
    virtual void SelectDevice(int devId) = 0;
    // Brings the outside configuration screen up in the page's host.
    virtual void ShowConfigScreen() = 0;
};

// The floating alarm counter as the main window uses it; the counter's class implements it. GUI
// thread.
class IAlarmCounter
{
public:
    virtual ~IAlarmCounter() = default;
    virtual QWidget* Widget() = 0;
    // Shows the count of unhandled alarms ("99+" from 100 up).
    virtual void UpdateCount(int count) = 0;
};

// What other folders bring to the main window. Start-up fills in what the program links before
// the window is built; the window skips every piece left empty.
struct MainWindowParts
{
    // Built with the window as parent.
    std::function<IAlarmVideoDialog*(QWidget* window)> alarmVideoDialog;
    std::function<IEMapDialog*(QWidget* window)> emapDialog;
    // The floating alarm counter, without a parent.
    std::function<IAlarmCounter*()> alarmCounter;
    // Quit: stop every playback window, release the playback handler; stop a running tour's
    // scheduler, release the scheme command handler.
    std::function<void()> stopPlayback;
    std::function<void()> releasePlayback;
    std::function<void()> stopTour;
    std::function<void()> releaseSchemes;
    // Restore: selects the tour plan of that id on the first live-view page, which starts it.
    std::function<void(int planId)> startTourPlan;
    // The title bar's settings image: runs the settings dialog, modal, and returns when it closed.
    std::function<void()> settingsDialog;
    // Where the load gauge reads the machine's load; unset, it reads /proc.
    std::function<std::unique_ptr<CLoadSampler>()> loadSampler;
};
