#include "RealPlayOpenNotification.h"

#include "CPlayWndInfo.h"
#include "HandlerMessages.h"

RealPlayOpenMsg RealPlayOpenFor(const CPlayWndInfo& wnd, int devId, int channel, int streamType, int wndNo,
                                int wndKind, int openArg)
{
    RealPlayOpenMsg open;
    open.channel = channel;
    open.streamType = streamType;
    open.wndKind = wndKind;
    open.wndKey = wnd.m_nWndKey;
    open.wndHandle = static_cast<int32_t>(wnd.m_hWnd);
    open.deviceId = devId;
    open.wndNo = wndNo;
    open.openArg = openArg;
    return open;
}

Inner_Msg_t RealPlayOpenNotification(const CPlayWndInfo& wnd, int devId, int channel, int streamType, int wndNo,
                                     int wndKind, int openArg)
{
    const RealPlayOpenMsg open = RealPlayOpenFor(wnd, devId, channel, streamType, wndNo, wndKind, openArg);
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_OPEN, INNER_MSG_NOTIFY);
    WriteMsg(open, message);
    return message;
}
