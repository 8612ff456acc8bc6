/*
 * Steers configuration and PTZ requests, notifications and login answers to their handlers on the
 * module's thread. Most requests go straight to Handle. Two message ids are parked when their
 * device is logged out, while a login request travels through the router; OnResponse then finds
 * the parked request and ContinueAfterLogin resumes it. Results go back through the router, either
 * sent by a handler or made from its nonzero return value.
 */
#include "CConfigureMdl.h"

#include "CDataCenter.h"
#include "CMyThread.h"
#include "CNetSdkApi.h"
#include "CSdkManager.h"
#include "DeviceStatus.h"
#include "MessageView.h"

#include <QtGlobal>

// A worker count of zero or less still gives one search slot.
CConfigureMdl::CConfigureMdl(CProcessBase* router, CSdkManager* sdkManager, int searchWorkers, int searchWait_ms)
    : CProcessBase(router, false)
    , m_pSdkManager(sdkManager)
    , m_nSearchWait_ms(searchWait_ms)
    , m_searchSlots(static_cast<size_t>(qMax(searchWorkers, 1)))
{
    for (SearchSlot& slot : m_searchSlots) {
        slot.pModule = this;
        slot.thread = std::make_unique<CMyThread>();
    }
}

CConfigureMdl::~CConfigureMdl()
{
    // Waited for here, while the slots and the module they point back to still exist.
    for (SearchSlot& slot : m_searchSlots)
        slot.thread->wait();
}

CConfigureMdl::DeviceBinding CConfigureMdl::Bind(int deviceId, bool needLogin) const
{
    DeviceBinding binding;
    binding.device.reset(CDataCenter::GetInstance()->GetDevice(deviceId));
    // A LoginHandle of 0 means not logged in; without needLogin such a device is still bound.
    if (!binding.device || (needLogin && binding.device->LoginHandle == 0))
        return {};
    binding.sdk = m_pSdkManager ? m_pSdkManager->GetNetSdk(binding.device->DevFac) : nullptr;
    // The device is given up too, so a caller gets both parts or neither.
    if (!binding.sdk)
        return {};
    return binding;
}

void CConfigureMdl::Answer(const Inner_Msg_Envelope_t& request, int result)
{
    Inner_Msg_Envelope_t response{};
    MakeResponse(request, response, result);
    Answer(response);
}

// Taken by value because SendMsg needs a modifiable envelope. SendMsg renumbers only requests, so
// the answer keeps the nSeq by which the asker finds its pending request.
void CConfigureMdl::Answer(Inner_Msg_Envelope_t response)
{
    SendMsg(response);
}

void CConfigureMdl::SendToGui(Inner_Msg_Envelope_t message)
{
    // As a notification the message gets no number and is not kept as pending.
    message.nMsgType = INNER_MSG_NOTIFY;
    message.nSrcModule = MODULE_CONFIGURE;
    message.nDstModule = MODULE_GUI;
    SendMsg(message);
}

int CConfigureMdl::OnRequest(const Inner_Msg_Envelope_t& request)
{
    switch (request.nMsgId) {
    case MSG_PTZ_FUNCTION:
    case MSG_CFG_GET_DEVICE_INFO: {
        const int deviceId = ReadMsg<DeviceMsg>(request).deviceId;
        DeviceRef device(CDataCenter::GetInstance()->GetDevice(deviceId));
        // The -1 goes back to the asker as the answer's nResult, sent by DispatchByKind.
        if (!device)
            return -1;
        if (CDataCenter::GetInstance()->GetDeviceStatus(deviceId) == DEVICE_LOGGED_OUT)
            return LoginFirst(request);
        return Handle(request);
    }
    default:
        return Handle(request);
    }
}

// A handler that has answered, or will later, must return 0; any other value makes the caller send
// an answer as well.
int CConfigureMdl::Handle(const Inner_Msg_Envelope_t& request)
{
    switch (request.nMsgId) {
    case MSG_PTZ_GET_PRESETS:
        return GetPresets(request);
    case MSG_PTZ_SET_PRESET:
        return SetPreset(request);
    case MSG_PTZ_DEL_PRESET:
        return DeletePreset(request);
    case MSG_PTZ_GET_TOURS:
        return GetTours(request);
    case MSG_PTZ_ADD_TOUR_POINT:
        return AddTourPoint(request);
    case MSG_PTZ_DEL_TOUR_POINT:
        return DeleteTourPoint(request);
    case MSG_PTZ_DEL_TOUR:
        return DeleteTour(request);
    case MSG_PTZ_MOVE:
        return PtzMove(request);
    case MSG_PTZ_LENS:
        return PtzLens(request);
    case MSG_PTZ_FUNCTION:
        return PtzFunction(request);
    case MSG_CFG_GET_CONFIG:
        return GetConfig(request);
    case MSG_CFG_SET_CONFIG:
        return SetConfig(request);
    case MSG_CFG_GET_CHANNEL_NAME:
        return GetChannelName(request);
    case MSG_CFG_SET_CHANNEL_NAME:
        return SetChannelName(request);
    case MSG_CFG_GET_DIGICH_TOUR:
        return GetDigiChTour(request);
    case MSG_CFG_SET_DIGICH_TOUR:
        return SetDigiChTour(request);
    case MSG_CFG_LINK_DIGICH_TOUR:
        return LinkDigiChTour(request);
    case MSG_CFG_GET_SCREEN_DIV:
        return GetScreenDiv(request);
    case MSG_CFG_SET_SCREEN_DIV:
        return SetScreenDiv(request);
    case MSG_CFG_GET_DEVICE_INFO:
        return GetDeviceInfo(request);
    case MSG_CFG_SET_ALARM_OUTPUT:
        return SetAlarmOutput(request);
    case MSG_CFG_SET_NET_CONFIG:
        return SetNetConfig(request);
    case MSG_CFG_SET_NET_OVER_NET:
        return SetNetOverNet(request);
    case MSG_CFG_UPGRADE:
        return Upgrade(request);
    default:
        // 266 and 280-349 have no handler; nothing is answered.
        return 0;
    }
}

int CConfigureMdl::OnNotify(const Inner_Msg_Envelope_t& notify)
{
    switch (notify.nMsgId) {
    case MSG_CFG_MOUSE_CLICK:
        MouseClick(notify);
        break;
    case MSG_CFG_SYNC_TIME:
        SyncTime(notify);
        break;
    case MSG_CFG_SEARCH_DEVICE:
        SearchDevices(notify);
        break;
    default:
        break;
    }
    return 0;
}

// The login request keeps the original body, and with it the device id. SendMsg gives it a new
// nSeq, while the parked copy keeps the asker's number for the final answer.
int CConfigureMdl::LoginFirst(const Inner_Msg_Envelope_t& request)
{
    Inner_Msg_Envelope_t login = request;
    login.nMsgId = MSG_LOGIN_DEVICE;
    login.nMsgType = INNER_MSG_REQUEST;
    // Has to be set before SendMsg, which stores the copy of the login request that OnResponse
    // later reads the key from.
    login.nOrigKey = SaveWaitingMsg(request);
    login.nSrcModule = MODULE_CONFIGURE;
    login.nDstModule = MODULE_LOGINDEVICE;
    SendMsg(login);
    return 0;
}

int CConfigureMdl::OnResponse(const Inner_Msg_Envelope_t& response, const Inner_Msg_Envelope_t& request)
{
    // The key comes from this module's own stored request, not from the answer; 0 means that no
    // request was parked.
    if (request.nMsgId != MSG_LOGIN_DEVICE || request.nOrigKey == 0)
        return 0;
    Inner_Msg_Envelope_t parked{};
    if (TakeWaitingMsg(request.nOrigKey, parked) == 0)
        ContinueAfterLogin(response, parked);
    return 0;
}

void CConfigureMdl::ContinueAfterLogin(const Inner_Msg_Envelope_t& loginAnswer, const Inner_Msg_Envelope_t& parked)
{
    // Results 0 and 1 both let the parked request run. With any other, such as 2, the asker gets
    // -1 and not the login's own code.
    if (loginAnswer.nResult != 0 && loginAnswer.nResult != 1) {
        Answer(parked, -1);
        return;
    }
    // Handled straight away, not through OnRequest: a device the store still shows logged out
    // would otherwise be sent to the login module again and again.
    const int result = Handle(parked);
    // This runs below OnResponse, whose return value DispatchByKind ignores, so a nonzero result
    // has to be answered here or the asker would hear nothing.
    if (result != 0)
        Answer(parked, result);
}
