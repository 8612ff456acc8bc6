#pragma once

#include "CGlobalContext.h"
#include "MessageView.h"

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
