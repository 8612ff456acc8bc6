// The set callback: relogin, the channel preview in the library's widget, the firmware upgrade
// and the configuration writes.

#include "CSubRemoteCfg.h"

#include "CConfigureHandle.h"
#include "CDataCenter.h"
#include "CDeviceHandle.h"
#include "CGlobalContext.h"
#include "CHandleRegistry.h"
#include "ConfigureMessages.h"
#include "ConfigureTypes.h"
#include "DeviceRef.h"
#include "DrawBackPair.h"
#include "GuiThread.h"
#include "HandlerMessages.h"
#include "IMainWindowCalls.h"
#include "RealPlayMessages.h"
#include "WndKind.h"

#include <cstring>

namespace {

// The preview's data when the library wants the pictures without a drawing hook.
char* const kNoDrawHook = reinterpret_cast<char*>(1);
constexpr int kPreviewRecordStream = 1;
constexpr int kPreviewOpenStream = 2;

void Post(Inner_Msg_t& message)
{
    if (IMainWindowCalls* mainWindow = IMainWindowCalls::Installed())
        mainWindow->PostLogicMsg(message);
}

} // namespace

int CSubRemoteCfg::SetParam(int type, int channel, void* target, char* data)
{
    ASSERT_GUI_THREAD();
    // Nothing to write to, log in again or upgrade while no device is bound.
    if (m_bWaiting || (m_nBoundDevice == 0 && type != CONFIGURE_PREVIEW))
        return -1;
    switch (type) {
    case CONFIGURE_RELOGIN:
        CDeviceHandle::GetInstance()->LogoutDevice(m_nBoundDevice);
        CDeviceHandle::GetInstance()->LoginDevice(m_nBoundDevice);
        return 0;
    case CONFIGURE_PREVIEW:
        return data ? StartPreview(channel, target, data) : StopPreview();
    case CONFIGURE_UPGRADE:
        return Upgrade(channel, target, data);
    default:
        break;
    }
    const int bytes = ConfigureSetBytes(type);
    if (bytes <= 0 || !target)
        return -1;
    std::unique_ptr<StagedBuffer> staged = Stage(bytes);
    std::memcpy(staged->bytes.data(), target, staged->bytes.size());
    // data is an address, which no message word carries; the request's extra word stays 0.
    const int serial = CConfigureHandle::GetInstance()->SetRemoteConfig(m_nBoundDevice, channel, type, staged->key, 0);
    return AwaitReply(serial, staged);
}

int CSubRemoteCfg::StartPreview(int channel, void* target, char* data)
{
    // -1 where nothing is opened, so that the screen does not wait for pictures that cannot
    // come; 0 for a preview already playing, which goes on.
    CPlayWndInfo* wnd = CGlobalContext::GetInstance()->GetConfigWndInfo();
    if (!wnd || !target)
        return -1;
    if (wnd->m_nPlayState != PLAY_IDLE)
        return 0;
    const int devId = m_nBoundDevice;
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(devId));
    if (!device)
        return -1;
    auto* widget = static_cast<QWidget*>(target);
    wnd->SetWnd(widget, widget->winId());
    if (device->LoginHandle == 0)
        return -1;
    wnd->m_nDevId = devId;
    wnd->m_nChannel = channel;
    wnd->m_nStreamType = kPreviewRecordStream;
    wnd->m_bOpened = 1;
    wnd->m_nPlayState = PLAY_LIVE;
    wnd->m_nWndKind = WND_KIND_CONFIG_PREVIEW;

    RealPlayOpenMsg open;
    open.channel = channel;
    open.streamType = kPreviewOpenStream;
    open.wndKind = WND_KIND_CONFIG_PREVIEW;
    open.wndKey = wnd->m_nWndKey;
    open.wndHandle = static_cast<int32_t>(wnd->m_hWnd);
    open.deviceId = devId;
    if (data != kNoDrawHook) {
        // The library's record is read during the call only; the live view gets its own copy.
        ConfigureDrawHook hook;
        std::memcpy(&hook, data, sizeof(hook));
        open.drawBackKey = CHandleRegistry::RegisterOwned(new DrawBackPair{hook.callback, hook.user});
    }
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_OPEN, INNER_MSG_NOTIFY);
    WriteMsg(open, message);
    Post(message);
    return 0;
}

int CSubRemoteCfg::StopPreview()
{
    CPlayWndInfo* wnd = CGlobalContext::GetInstance()->GetConfigWndInfo();
    if (!wnd || wnd->m_nPlayState != PLAY_LIVE)
        return 0;
    RealPlayStopMsg stop;
    stop.channel = wnd->m_nChannel;
    stop.wndNo = wnd->m_nPage * 1000 + wnd->m_nWndNo;
    stop.wndKind = WND_KIND_CONFIG_PREVIEW;
    stop.wndKey = wnd->m_nWndKey;
    stop.deviceId = wnd->m_nDevId;
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_STOP, INNER_MSG_REQUEST);
    WriteMsg(stop, message);
    Post(message);
    wnd->Reset();
    return 0;
}

int CSubRemoteCfg::Upgrade(int channel, void* target, char* data)
{
    Inner_Msg_t message = MakeHandlerMsg(MSG_CFG_UPGRADE, INNER_MSG_REQUEST);
    WriteMsg(CfgUpgradeMsg{m_nProgressKey, m_nBoundDevice, m_nHostKey}, message);
    if (data) {
        // A cut path would name another file.
        const size_t length = strnlen(data, sizeof(message.szText1));
        if (length >= sizeof(message.szText1))
            return -1;
        std::memcpy(message.szText1, data, length);
    }
    Post(message);
    // Then the screen's own record of the upgrade, as any other write.
    if (!target)
        return -1;
    std::unique_ptr<StagedBuffer> staged = Stage(ConfigureSetBytes(CONFIGURE_UPGRADE));
    std::memcpy(staged->bytes.data(), target, staged->bytes.size());
    const int serial =
        CConfigureHandle::GetInstance()->SetRemoteConfig(m_nBoundDevice, channel, CONFIGURE_UPGRADE, staged->key, 0);
    return AwaitReply(serial, staged);
}
