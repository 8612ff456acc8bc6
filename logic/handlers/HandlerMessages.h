#pragma once

#include "AlarmWndLock.h"
#include "CGlobalContext.h"
#include "MessageView.h"
#include "WndKind.h"

#include <vector>

// Shared by the handlers: zeroed messages of a kind, the single-camera rule of the tree icons,
// and walks over the windows of the context.

inline Inner_Msg_t MakeHandlerMsg(int msgId, int msgType, int devId = 0)
{
    Inner_Msg_t message{};
    message.nMsgId = msgId;
    message.nMsgType = msgType;
    WriteMsg(DeviceMsg{devId}, message);
    return message;
}

// A device of type 2 or 3 is one camera: its tree item is the device, not a channel.
inline bool IsSingleCamera(int devType)
{
    return devType == 2 || devType == 3;
}

// Every live window of the four pages, page by page, with its number page x 1000 + index.
template <typename Visit>
void ForEachLiveWnd(Visit visit)
{
    CGlobalContext* context = CGlobalContext::GetInstance();
    for (int page = 0; page < CGlobalContext::LIVE_PAGES; ++page) {
        for (int index = 0; index < CGlobalContext::LIVE_WNDS_PER_PAGE; ++index)
            visit(*context->GetLiveWndInfo(page, index), page * 1000 + index);
    }
}

// Every alarm pop-up window with its index as number.
template <typename Visit>
void ForEachAlarmWnd(Visit visit)
{
    CGlobalContext* context = CGlobalContext::GetInstance();
    for (int index = 0; index < CGlobalContext::ALARM_WNDS; ++index)
        visit(*context->GetAlarmWndInfo(index), index);
}

// Takes a pop-up window's record (alarm cell, e-map video) for a live view of the channel.
inline void UsePopupWndForLive(CPlayWndInfo& wnd, int devId, int channel, int wndKind)
{
    wnd.m_nDevId = devId;
    wnd.m_nChannel = channel;
    wnd.m_nStreamType = 1;
    wnd.m_bOpened = 1;
    wnd.m_nPlayState = PLAY_LIVE;
    wnd.m_nWndKind = wndKind;
}

// Takes an alarm cell's record, under the alarm cells' lock, for a live view of the channel that
// stays its stay time once it plays; a waiting cell waits for its device to be logged in.
inline void UseAlarmWnd(CPlayWndInfo& wnd, int devId, int channel, int stayTime_s, bool waiting)
{
    UsePopupWndForLive(wnd, devId, channel, WND_KIND_ALARM);
    wnd.m_nAlarmValue[1] = stayTime_s;
    wnd.m_bReconnecting = waiting ? 1 : 0;
}

// Frees, under the alarm cells' lock, every alarm cell whose record `match` accepts; `before`
// sees each such record just before its reset, still under the lock, so it neither posts nor
// emits. The numbers of the freed cells, for the posts and signals that follow the lock.
template <typename Match, typename Before>
std::vector<int> ResetAlarmWnds(Match match, Before before)
{
    std::vector<int> freed;
    const std::unique_lock<std::mutex> lock = LockAlarmWnds();
    ForEachAlarmWnd([&](CPlayWndInfo& wnd, int index) {
        if (!match(wnd))
            return;
        before(wnd, index);
        wnd.Reset();
        freed.push_back(index);
    });
    return freed;
}

// The alarm cells showing the channel, read under the cells' lock.
inline std::vector<int> AlarmWndsShowing(int devId, int channel)
{
    std::vector<int> found;
    const std::unique_lock<std::mutex> lock = LockAlarmWnds();
    ForEachAlarmWnd([&](const CPlayWndInfo& wnd, int index) {
        if (wnd.IsChannel(devId, channel))
            found.push_back(index);
    });
    return found;
}

// Marks, under the alarm cells' lock, every playing alarm cell whose record `match` accepts as
// waiting for its device: the pop-up opens them again once the device is logged in. The numbers
// of the marked cells.
template <typename Match>
std::vector<int> MarkAlarmWndsReconnecting(Match match)
{
    std::vector<int> marked;
    const std::unique_lock<std::mutex> lock = LockAlarmWnds();
    ForEachAlarmWnd([&](CPlayWndInfo& wnd, int index) {
        if (wnd.m_nPlayState != PLAY_LIVE || !match(wnd))
            return;
        wnd.m_bReconnecting = 1;
        marked.push_back(index);
    });
    return marked;
}
