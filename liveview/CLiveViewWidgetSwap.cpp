// The live-view page's window swap by dragging, region zoom and PTZ by mouse.

#include "CLiveViewWidget.h"

#include "CDataCenter.h"
#include "CDeviceHandle.h"
#include "CGlobalContext.h"
#include "CMosaiq.h"
#include "CPTZwnd.h"
#include "ChannelKey.h"
#include "DeviceRef.h"
#include "GuiThread.h"
#include "HandlerMessages.h"
#include "IMainWindowCalls.h"
#include "RealPlayMessages.h"

#include <cstring>

namespace {

constexpr int kMouseNone = 0;
constexpr int kMousePtz = 1;
constexpr int kMouseRegion = 2;
// Windows filled by the tour scheduler (open kind 3) never take part in a swap.
constexpr int kHighestSwappableKind = 1;
// Devices whose streams cannot move to another window.
constexpr int kFactoryNoSwapA = 4;
constexpr int kFactoryNoSwapB = 9;

// The PTZ command of each grid direction code: centre, the four directions, the wheel, and the
// four diagonals (up-left, down-left, up-right, down-right).
int PtzCommandOf(int code)
{
    static constexpr int kCommands[] = {8, 0, 1, 2, 3, 32, 34, 33, 35, 4, 5};
    if (code < 0 || code >= int(std::size(kCommands)))
        return -1;
    return kCommands[code];
}

// Two points as the logic reads them: x then y as 32-bit ints at the start of each text.
void WritePoints(Inner_Msg_t& message, QPoint start, QPoint end)
{
    const int32_t first[2] = {start.x(), start.y()};
    const int32_t second[2] = {end.x(), end.y()};
    std::memcpy(message.szText1, first, sizeof(first));
    std::memcpy(message.szText2, second, sizeof(second));
}

void PostToLogic(Inner_Msg_t& message)
{
    if (IMainWindowCalls* const window = IMainWindowCalls::Installed())
        window->PostLogicMsg(message);
}

} // namespace

bool CLiveViewWidget::BlocksExchange(const CPlayWndInfo& wnd) const
{
    CDataCenter* const store = CDataCenter::GetInstance();
    const DeviceRef device(store->GetDevice(wnd.m_nDevId));
    // An empty window has no device and goes along with any swap.
    if (!device)
        return false;
    if (device->DevFac == kFactoryNoSwapA || device->DevFac == kFactoryNoSwapB)
        return true;
    CHANNELSTATEINFO state;
    return !store->GetChannelState(MakeChannelKey(wnd.m_nDevId, wnd.m_nChannel), &state) || state.nStreamOpen == 0;
}

void CLiveViewWidget::slot_ExchangeDisplay(int nSrcWndIndex, int nDstWndIndex)
{
    ASSERT_GUI_THREAD();
    CPlayWndInfo* const src = WndInfo(nSrcWndIndex);
    CPlayWndInfo* const dst = WndInfo(nDstWndIndex);
    if (!src || !dst || src == dst)
        return;
    CDataCenter* const store = CDataCenter::GetInstance();
    if (src->m_nPlayState != PLAY_LIVE && dst->m_nPlayState != PLAY_LIVE)
        return;
    if (src->m_nWndKind > kHighestSwappableKind || dst->m_nWndKind > kHighestSwappableKind)
        return;
    if (store->GetChannelFlag(MakeChannelKey(src->m_nDevId, src->m_nChannel)) ||
        store->GetChannelFlag(MakeChannelKey(dst->m_nDevId, dst->m_nChannel)))
        return;
    if (BlocksExchange(*src) || BlocksExchange(*dst))
        return;

    RealPlayExchangeMsg exchange;
    exchange.deviceA = src->m_nDevId;
    exchange.deviceB = dst->m_nDevId;
    exchange.channelA = src->m_nChannel;
    exchange.channelB = dst->m_nChannel;
    exchange.wndKeyA = src->m_nWndKey;
    exchange.wndKeyB = dst->m_nWndKey;
    // The reply's window A is the target, the one the source's stream moves into.
    exchange.wndNoB = m_nPage * 1000 + nSrcWndIndex;
    exchange.wndNoA = m_nPage * 1000 + nDstWndIndex;
    Inner_Msg_t request = MakeHandlerMsg(MSG_REALPLAY_EXCHANGE_WND, INNER_MSG_REQUEST);
    WriteMsg(exchange, request);
    PostToLogic(request);

    const bool srcRemote = m_pMosaiq->mousMsg(nSrcWndIndex);
    const bool dstRemote = m_pMosaiq->mousMsg(nDstWndIndex);
    // Switching remote control off re-lays the grid, so only a real difference is exchanged.
    if (srcRemote != dstRemote) {
        m_pMosaiq->setMousMsg(nSrcWndIndex, dstRemote);
        m_pMosaiq->setMousMsg(nDstWndIndex, srcRemote);
    }
    const bool srcRecordCheck = m_pMosaiq->btncheck(nSrcWndIndex, BTN_LOCAL_RECORD);
    m_pMosaiq->SetBtnCheck(nSrcWndIndex, BTN_LOCAL_RECORD, m_pMosaiq->btncheck(nDstWndIndex, BTN_LOCAL_RECORD));
    m_pMosaiq->SetBtnCheck(nDstWndIndex, BTN_LOCAL_RECORD, srcRecordCheck);
    m_pMosaiq->SetBtnCheck(nSrcWndIndex, BTN_DIGITAL_ZOOM, false);
    m_pMosaiq->SetBtnCheck(nDstWndIndex, BTN_DIGITAL_ZOOM, false);
    for (const int index : {nSrcWndIndex, nDstWndIndex}) {
        slot_RealRange(index, QPoint(0, 0), QPoint(0, 0));
        m_pMosaiq->SetFunctionParam(index, kMouseNone);
        WndInfo(index)->m_nFunctionMode = kMouseNone;
    }
    m_pMosaiq->ExchangeDisplay(nSrcWndIndex, nDstWndIndex);
}

void CLiveViewWidget::slot_RectanglePoint(int nWndIndex, QPoint start, QPoint end)
{
    ASSERT_GUI_THREAD();
    const CPlayWndInfo* const wnd = WndInfo(nWndIndex);
    if (!wnd || wnd->m_nPlayState != PLAY_LIVE)
        return;
    RealPlayDrawMsg draw;
    draw.channel = wnd->m_nChannel;
    draw.streamType = wnd->m_nStreamType;
    draw.wndKey = wnd->m_nWndKey;
    draw.deviceId = wnd->m_nDevId;
    draw.wndNo = nWndIndex;
    draw.page = m_nPage;
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_DRAW_RECT, INNER_MSG_NOTIFY);
    WriteMsg(draw, message);
    WritePoints(message, start, end);
    PostToLogic(message);
}

void CLiveViewWidget::slot_RealRange(int nWndIndex, QPoint start, QPoint end)
{
    ASSERT_GUI_THREAD();
    const CPlayWndInfo* const wnd = WndInfo(nWndIndex);
    if (!wnd || wnd->m_nPlayState != PLAY_LIVE)
        return;
    RealPlayDrawMsg region;
    region.channel = wnd->m_nChannel;
    region.streamType = wnd->m_nStreamType;
    // Dragged right to left, or two null points: the full picture.
    region.enable = start.x() < std::max(end.x(), 0);
    region.wndKey = wnd->m_nWndKey;
    region.deviceId = wnd->m_nDevId;
    region.wndNo = m_nPage * 1000 + nWndIndex;
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_SET_REGION, INNER_MSG_NOTIFY);
    WriteMsg(region, message);
    WritePoints(message, start, end);
    PostToLogic(message);
}

void CLiveViewWidget::slot_MousePtz()
{
    ASSERT_GUI_THREAD();
    const int a = CGlobalContext::GetInstance()->ShownActiveLiveWnd(m_nPage);
    CPlayWndInfo* const wnd = WndInfo(a);
    if (!wnd || wnd->m_bOpened == 0) {
        // The panel's button was checked by its click; no mode was entered.
        m_pPtzWnd->ToggleMouseButton();
        return;
    }
    if (wnd->m_nFunctionMode == kMousePtz) {
        m_pMosaiq->SetFunctionParam(a, kMouseNone);
        wnd->m_nFunctionMode = kMouseNone;
        return;
    }
    const bool wasZoom = wnd->m_nFunctionMode == kMouseRegion;
    m_pMosaiq->SetFunctionParam(a, kMousePtz);
    wnd->m_nFunctionMode = kMousePtz;
    if (wasZoom) {
        slot_RealRange(a, QPoint(0, 0), QPoint(0, 0));
        m_pMosaiq->setBtnCheck(a, BTN_DIGITAL_ZOOM);
    }
}

void CLiveViewWidget::slot_OnPTZSend(int nWndIndex, int nCommand, int nType)
{
    ASSERT_GUI_THREAD();
    Q_UNUSED(nWndIndex) // the handler steers the page's active window
    CDeviceHandle::GetInstance()->SendPtzCommand(m_nPage, PtzCommandOf(nCommand), nType, 0);
}
