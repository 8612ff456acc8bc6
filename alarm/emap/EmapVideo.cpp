/*
 * Turns the start and stop of a pop-up's live video into messages for the logic core, posted
 * through the main window.
 */
#include "EmapVideo.h"

#include "CPlayWndInfo.h"
#include "HandlerMessages.h"
#include "IMainWindowCalls.h"
#include "RealPlayMessages.h"
#include "RealPlayOpenNotification.h"
#include "WndKind.h"

namespace {

// The logic core opens e-map videos on the sub stream.
constexpr int kEmapStream = 2;

// Without an installed main window the message is dropped.
void Post(Inner_Msg_t& message)
{
    if (IMainWindowCalls* mainWindow = IMainWindowCalls::Installed())
        mainWindow->PostLogicMsg(message);
}

} // namespace

void StopEmapVideo(CPlayWndInfo& wnd)
{
    RealPlayStopMsg stop;
    stop.channel = wnd.m_nChannel;
    // Page and window number share one value: page 1, window 3 gives 1003.
    stop.wndNo = wnd.m_nPage * 1000 + wnd.m_nWndNo;
    stop.wndKind = WND_KIND_EMAP;
    stop.wndKey = wnd.m_nWndKey;
    stop.deviceId = wnd.m_nDevId;
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_STOP, INNER_MSG_REQUEST);
    WriteMsg(stop, message);
    Post(message);
    // Last, since the stop message is filled from the record's fields.
    wnd.Reset();
}

void OpenEmapVideo(CPlayWndInfo& wnd, int wndIndex, int deviceId, int channel)
{
    // The record is filled first because the notification is built from it.
    UsePopupWndForLive(wnd, deviceId, channel, WND_KIND_EMAP);
    Inner_Msg_t message = RealPlayOpenNotification(wnd, deviceId, channel, kEmapStream, wndIndex, WND_KIND_EMAP);
    Post(message);
}
