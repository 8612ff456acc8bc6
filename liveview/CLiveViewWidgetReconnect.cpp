// The live-view page's reconnect timer: windows whose device was lost open again once the device
// is logged in.

#include "CLiveViewWidget.h"

#include "CDataCenter.h"
#include "CDeviceHandle.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CMosaiq.h"
#include "CPTZwnd.h"
#include "ChannelKey.h"
#include "DeviceRef.h"
#include "DeviceStatus.h"
#include "FatherTabWidget.h"
#include "GuiThread.h"

#include <QDebug>
#include <QTimer>

namespace {

constexpr int kReconnectPeriod_ms = 1000;
// Every this many ticks a window still waiting for its device says so.
constexpr int kTicksPerNotice = 10;

// Ticks each window index has waited for a device that is not logged in yet. One counter per
// index for the four pages together, as the operator sees one window position; GUI thread only.
int g_retryTicks[CLiveViewWidget::WINDOWS] = {};

} // namespace

void CLiveViewWidget::MakeWindowActionConnections()
{
    m_pReconnectTimer = new QTimer(this);
    m_pReconnectTimer->setInterval(kReconnectPeriod_ms);
    connect(m_pReconnectTimer, &QTimer::timeout, this, &CLiveViewWidget::slot_TimerOut);
    connect(m_pMosaiq, &CMosaiq::sig_SendPtzCommand, this, &CLiveViewWidget::slot_OnPTZSend);
    connect(m_pMosaiq, &CMosaiq::sig_RectanglePoint, this, &CLiveViewWidget::slot_RectanglePoint);
    connect(m_pMosaiq, &CMosaiq::sig_ChangeWnd, this, &CLiveViewWidget::slot_ExchangeDisplay);
    connect(m_pMosaiq, &CMosaiq::sig_SelectRegion, this, &CLiveViewWidget::slot_RealRange);
    connect(m_pPtzWnd, &CPTZwnd::sig_btnMouse, this, &CLiveViewWidget::slot_MousePtz);
    if (FatherTabWidget* const window = FatherTabWidget::Instance())
        connect(window, &FatherTabWidget::sig_startReconnectTimer, this, &CLiveViewWidget::slot_startReconnectTimer);
}

void CLiveViewWidget::SetReconnectInterval(int interval_ms)
{
    m_pReconnectTimer->setInterval(interval_ms);
}

bool CLiveViewWidget::IsReconnectTimerActive() const
{
    return m_pReconnectTimer->isActive();
}

void CLiveViewWidget::slot_startReconnectTimer()
{
    ASSERT_GUI_THREAD();
    if (!m_pReconnectTimer->isActive())
        m_pReconnectTimer->start();
}

void CLiveViewWidget::slot_TimerOut()
{
    ASSERT_GUI_THREAD();
    CDataCenter* const store = CDataCenter::GetInstance();
    CDeviceHandle* const handle = CDeviceHandle::GetInstance();
    bool pending = false;
    for (int i = 0; i < WINDOWS; ++i) {
        CPlayWndInfo* const wnd = WndInfo(i);
        if (!wnd || wnd->m_bReconnecting == 0)
            continue;
        pending = true;
        if (store->GetDeviceStatus(wnd->m_nDevId) != DEVICE_LOGGED_IN) {
            if (++g_retryTicks[i] >= kTicksPerNotice) {
                g_retryTicks[i] = 0;
                slot_SetMessage(m_nPage * 1000 + i, 0, TranslateKey(QStringLiteral("LiveView.Connecting device now")));
            }
            continue;
        }
        const DeviceRef device(store->GetDevice(wnd->m_nDevId));
        if (!device)
            continue;
        // Not again while an open of the channel is under way. Also while another window shows
        // the channel: the open then shares its stream or is refused, and either answer ends
        // the wait.
        if (CDeviceHandle::ClaimChannelOpen(MakeChannelKey(wnd->m_nDevId, wnd->m_nChannel))) {
            handle->ReopenWindow(*wnd, m_nPage * 1000 + i);
            qDebug() << "ui open";
            if (wnd->m_bRecording != 0)
                handle->StartLocalRecord(*wnd);
        }
        g_retryTicks[i] = 0;
    }
    if (!pending)
        m_pReconnectTimer->stop();
}
