#include "RealPlayOpenNotification.h"

#include "CAtomicCounter.h"
#include "CPlayWndInfo.h"
#include "HandlerMessages.h"

namespace {

// One count for every window of every kind: a window reset in between starts no count of its own
// that an older open's number could meet again.
CAtomicCounter g_openNumbers;

} // namespace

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

int32_t NumberOpen(CPlayWndInfo& wnd)
{
    int32_t number = g_openNumbers.Increment();
    while (number == 0)
        number = g_openNumbers.Increment();
    wnd.m_nSerial = number;
    return number;
}

Inner_Msg_t RealPlayOpenNotification(CPlayWndInfo& wnd, int devId, int channel, int streamType, int wndNo,
                                     int wndKind, int openArg)
{
    const RealPlayOpenMsg open = RealPlayOpenFor(wnd, devId, channel, streamType, wndNo, wndKind, openArg);
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_OPEN, INNER_MSG_NOTIFY);
    WriteMsg(open, message);
    message.nSeq = NumberOpen(wnd);
    return message;
}
