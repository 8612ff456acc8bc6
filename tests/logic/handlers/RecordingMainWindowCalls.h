/*
 * Records what the code under test asks of the main window, so that a test can check it
 * afterwards. Calls arrive through the installed interface and land in one of three lists: posted
 * messages, channel images, and everything else as a name with numbers and text. One mutex guards
 * the lists, and the getters hand out copies, so a test may read while other threads still record.
 * Order is kept within a list but not between lists.
 */
#pragma once

#include "IMainWindowCalls.h"

#include <QList>
#include <QString>

#include <mutex>
#include <vector>

// The main window's calls for tests: what is posted, which channel images are set and every
// other call by name with its number and text arguments, recorded from any thread. Installed
// for its lifetime.
class RecordingMainWindowCalls : public IMainWindowCalls
{
public:
    struct Call
    {
        // The string given to Record, mostly the method's name without its Emit prefix;
        // EmitLoginDevice is found as "LoginDevice", AlarmVideoOnAlarm as "OnAlarm".
        QString name;
        // The arguments in the order listed at each Record call; a bool is held as 0 or 1.
        QList<qint64> numbers;
        QString text;
    };

    struct ChannelImage
    {
        long devId = 0;
        int channel = 0;
        int state = 0;
        bool singleCamera = false;
        bool alarm = false;
    };

    // The destructor installs null, not whatever was installed before, so recorders must not be
    // nested: the end of the inner one would leave none installed.
    RecordingMainWindowCalls() { Install(this); }
    ~RecordingMainWindowCalls() override { Install(nullptr); }

    int PostLogicMsg(Inner_Msg_t& message) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only requests are numbered, from 1 upwards. The number is written into the caller's
        // message before the copy is stored, so a reply built from either carries the same nSeq;
        // other message types keep theirs.
        if (message.nMsgType == INNER_MSG_REQUEST)
            message.nSeq = ++m_lastSeq;
        m_posted.push_back(message);
        return 0;
    }

    // Kept in its own list, so Calls("SetChannelImage") finds nothing; read these through
    // Images().
    void EmitSetChannelImage(long devId, int channel, int state, bool singleCamera, bool alarm) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_images.push_back({devId, channel, state, singleCamera, alarm});
    }

    void EmitSetDevImage(long devId, int state, bool singleCamera) override
    {
        Record("SetDevImage", {devId, state, singleCamera});
    }
    // The tree item is left out of the record, so a test cannot tell under which item the channels
    // were asked for.
    void EmitCreateDevChannelItem(QTreeWidgetItem*, long devId, int channels, int extra, bool singleCamera) override
    {
        Record("CreateDevChannelItem", {devId, channels, extra, singleCamera});
    }
    void EmitLoginDevice(long devId) override { Record("LoginDevice", {devId}); }
    int EmitLogoutDevice(long devId, long orgId, int flags) override
    {
        Record("LogoutDevice", {devId, orgId, flags});
        // Reports 0 to the caller whatever the device; nothing is logged out here.
        return 0;
    }
    void EmitResetWnd(int wndNo, int pageType) override { Record("ResetWnd", {wndNo, pageType}); }
    void SetEnableRefresWnd(int wndNo, bool enable, int pageType) override
    {
        Record("EnableRefresWnd", {wndNo, enable, pageType});
    }
    void EmitSetFunctionParam(int wndNo, int mode) override { Record("SetFunctionParam", {wndNo, mode}); }
    void EmitChangeShowWnd(int count) override { Record("ChangeShowWnd", {count}); }
    void EmitFreshRtMonitor(int wndNo) override { Record("FreshRtMonitor", {wndNo}); }
    void EmitSetWndBtnState(int wndNo, int button, int state) override
    {
        Record("SetWndBtnState", {wndNo, button, state});
    }
    void EmitSetWndMessage(int wndNo, int wndType, const QString& text) override
    {
        Record("SetWndMessage", {wndNo, wndType}, text);
    }
    void EmitSetWndTitle(int wndNo, int wndType, const QString& title) override
    {
        Record("SetWndTitle", {wndNo, wndType}, title);
    }
    void EmitSetActiceWnd(int wndNo) override { Record("SetActiceWnd", {wndNo}); }
    void EmitRefreshWndBtnStatus(CPlayWndInfo*) override { Record("RefreshWndBtnStatus", {}); }
    void EmitStartReconnectTimer() override { Record("StartReconnectTimer", {}); }
    // Keeps the message id alone; a test that needs the other fields won't find them here.
    void EmitOnLogicMsgNotify(Inner_Msg_t& message) override { Record("OnLogicMsgNotify", {message.nMsgId}); }
    void EmitShowTipMessage(const QString& text, bool show, int type) override
    {
        Record("ShowTipMessage", {show, type}, text);
    }
    void EmitSetToolBtnEnable(bool playback, bool sound) override { Record("SetToolBtnEnable", {playback, sound}); }
    void EmitShowAlarmVideoDlg() override { Record("ShowAlarmVideoDlg", {}); }
    void EmitShowEmap() override { Record("ShowEmap", {}); }
    void InsertOperateLog(Inner_Msg_t message) override
    {
        // Of the whole message only nParam[1], nParam[7] and szText1, read as UTF-8, are kept.
        Record("InsertOperateLog", {message.nParam[1], message.nParam[7]}, QString::fromUtf8(message.szText1));
    }
    // Both dialog queries answer from m_bDialogs, so a test can't have one dialog present and the
    // other absent.
    bool HasAlarmVideoDlg() const override { return m_bDialogs; }
    void AlarmVideoOnAlarm(Alarm_Event_t event) override { Record("OnAlarm", {event.nDevId, event.nChannel}); }
    bool HasEmapDlg() const override { return m_bDialogs; }
    void EmapAlarm(long devId, int channel, int typeFlag, int status) override
    {
        Record("EmapAlarm", {devId, channel, typeFlag, status});
    }
    void EmapAlarmClear(long devId) override { Record("EmapAlarmClear", {devId}); }

    std::vector<Inner_Msg_t> Posted() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_posted;
    }

    std::vector<ChannelImage> Images() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_images;
    }

    std::vector<Call> Calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

    // The calls of that name, in order.
    std::vector<Call> Calls(const QString& name) const
    {
        // Takes no lock itself: Calls() locks and returns a copy, and locking the non-recursive
        // mutex here as well would deadlock.
        std::vector<Call> found;
        for (const Call& call : Calls()) {
            if (call.name == name)
                found.push_back(call);
        }
        return found;
    }

    // Empties the three lists but leaves m_lastSeq, so numbers stay unique over the recorder's
    // life: after three requests and a Clear, the next request gets 4.
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_posted.clear();
        m_images.clear();
        m_calls.clear();
    }

    // Read without the mutex, so set it before other threads can call in.
    bool m_bDialogs = true;

private:
    // Locks the mutex itself, so it must not be called with the lock held.
    void Record(const char* name, QList<qint64> numbers, const QString& text = QString())
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back({QString::fromLatin1(name), std::move(numbers), text});
    }

    // Mutable so that the const getters can lock it.
    mutable std::mutex m_mutex;
    int m_lastSeq = 0;
    std::vector<Inner_Msg_t> m_posted;
    std::vector<ChannelImage> m_images;
    std::vector<Call> m_calls;
};
