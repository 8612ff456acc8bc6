/*
 * Ties the login module to its three sources of work: messages from the router, callbacks from the
 * network SDKs and its own worker threads. Messages are dispatched by id to the login, relogin,
 * logout and cloud functions, while callbacks pass through a registry of live modules before they
 * touch the object. Results go to the user interface as notifications. Construction registers the
 * module before handing out its pointer, and destruction undoes this before it joins the workers
 * and logs the devices out.
 */
#include "CLoginDeviceMdl.h"

#include "CCallbackTargets.h"
#include "CDataCenter.h"
#include "CMyThread.h"
#include "CNetSdkApi.h"
#include "CSdkManager.h"
#include "DeviceRef.h"
#include "LoginMessages.h"
#include "NotifyMessages.h"

#include <QDebug>

namespace {
constexpr int kMessageCallbackKind = 0;
constexpr int kDisconnectCallbackKind = 3;

// Modules whose callbacks the network SDKs may still be calling.
CCallbackTargets& SdkCallbackTargets()
{
    // The registry belongs to no module, so a callback that arrives after its module is gone can
    // still look the pointer up and find it missing.
    static CCallbackTargets targets;
    return targets;
}

} // namespace

CLoginDeviceMdl::CLoginDeviceMdl(CProcessBase* router, CSdkManager* sdkManager, std::shared_ptr<CLoginClock> clock)
    : CProcessBase(router, false)
    , m_pSdkManager(sdkManager)
    , m_clock(clock ? std::move(clock) : std::make_shared<CLoginClock>())
    , m_statePollWorker(std::make_unique<CMyThread>())
    , m_reloginWorker(std::make_unique<CMyThread>())
    , m_alarmWorker(std::make_unique<CMyThread>())
    , m_sweepWorker(std::make_unique<CMyThread>())
{
    // This comes before the SDKs get the pointer, because a callback whose target is not yet
    // registered is dropped.
    SdkCallbackTargets().Register(this);
    SetCallbacks(true);
    // Three workers start here; the state poll worker is only created, not started.
    StartWorker(*m_reloginWorker, &CLoginDeviceMdl::ReloginLoop, m_reloginStop);
    StartWorker(*m_alarmWorker, &CLoginDeviceMdl::AlarmLoop, m_alarmStop);
    StartWorker(*m_sweepWorker, &CLoginDeviceMdl::SweepLoop, m_sweepStop);
}

CLoginDeviceMdl::~CLoginDeviceMdl()
{
    // The hub has stopped the module's own thread already; a module deleted on its own is
    // stopped here, before anything it uses goes.
    Stop(-1);
    SetCallbacks(false);
    // Clearing the callbacks does not stop one already under way. This call waits for it, so
    // afterwards no SDK thread is inside the module while its members go.
    SdkCallbackTargets().Unregister(this);
    StopWorker(*m_statePollWorker, m_statePollStop);
    StopWorker(*m_reloginWorker, m_reloginStop);
    StopWorker(*m_alarmWorker, m_alarmStop);
    StopWorker(*m_sweepWorker, m_sweepStop);
    // The workers have been joined by now, so none of them runs alongside this last logout.
    LogoutAll();
}

bool CLoginDeviceMdl::Stop(int timeout_ms)
{
    // Set first, so that a main-window call in progress gives up before the base class stops the
    // thread that may be waiting in it.
    m_moduleStop.Set();
    return CProcessBase::Stop(timeout_ms);
}

void CLoginDeviceMdl::SetCallbacks(bool registered)
{
    for (CNetSdkApi* sdk = m_pSdkManager->FirstNetSdk(); sdk; sdk = m_pSdkManager->NextNetSdk()) {
        if (registered) {
            HandCallbacksTo(*sdk);
        } else {
            // The null pointers replace both the function and the user pointer that
            // HandCallbacksTo set for this kind.
            sdk->Brav_SetMessageCallback(kDisconnectCallbackKind, nullptr, nullptr);
            sdk->Brav_SetMessageCallback(kMessageCallbackKind, nullptr, nullptr);
        }
    }
}

void CLoginDeviceMdl::HandCallbacksTo(CNetSdkApi& sdk)
{
    sdk.Brav_SetMessageCallback(kDisconnectCallbackKind, reinterpret_cast<void*>(&CLoginDeviceMdl::OnDisconnect), this);
    sdk.Brav_SetMessageCallback(kMessageCallbackKind, reinterpret_cast<void*>(&CLoginDeviceMdl::OnMessage), this);
}

void CLoginDeviceMdl::OnDisconnect(int login, int, int, void* user)
{
    qDebug() << "DisConnect lLoginID:" << login;
    // 0 names no login; every logged-out device carries it.
    if (login != 0)
        SdkCallbackTargets().Run(user, [&] { static_cast<CLoginDeviceMdl*>(user)->ReceiveDisconnect(login); });
}

void CLoginDeviceMdl::OnMessage(int login, int msgType, const unsigned char* data, int length, void* user)
{
    if (login != 0) {
        // The user pointer is only compared as an address until Run finds it registered; the cast
        // and the call happen inside the body.
        SdkCallbackTargets().Run(
            user, [&] { static_cast<CLoginDeviceMdl*>(user)->ReceiveReport(login, msgType, data, length); });
    }
}

void CLoginDeviceMdl::StartWorker(CMyThread& worker, void (*loop)(void*), CStopEvent& stop)
{
    // Cleared before the thread starts, as an event still set from an earlier stop would end the
    // loop's pauses at once.
    stop.Reset();
    worker.SetThreadFunc(loop, this);
    worker.start(QThread::InheritPriority);
}

void CLoginDeviceMdl::StopWorker(CMyThread& worker, CStopEvent& stop)
{
    // The event is set before the wait, so a worker in a pause wakes at once and does not keep
    // wait() blocked for the rest of it.
    stop.Set();
    worker.Stop();
    worker.wait();
}

int CLoginDeviceMdl::OnRequest(const Inner_Msg_Envelope_t& request)
{
    if (request.nMsgId == MSG_LOGIN_DEVICE)
        return OnLoginRequest(request);
    // A login is the one request handled here; other ids are answered with -1.
    return -1;
}

int CLoginDeviceMdl::OnNotify(const Inner_Msg_Envelope_t& notify)
{
    switch (notify.nMsgId) {
    case MSG_LOGIN_ADD_DEVICE:
    case MSG_LOGIN_DEL_DEVICE:
    case MSG_LOGIN_RELOGIN_DEVICE:
        // The id goes along because these three notifications share one payload and one handler,
        // which tells them apart by it.
        OnReloginNotify(notify.nMsgId, ReadMsg<DeviceMsg>(notify).deviceId);
        break;
    case MSG_LOGOUT_DEVICE: {
        const LogoutDeviceMsg logout = ReadMsg<LogoutDeviceMsg>(notify);
        LogoutDevice(logout.deviceId, logout.loginHandle, logout.sdkFactory);
        break;
    }
    case MSG_CLOUD_DANA_LOGIN:
    case MSG_CLOUD_REGISTER:
    case MSG_CLOUD_REG_CHECK:
    case MSG_CLOUD_FORGET_PWD:
    case MSG_CLOUD_FORGET_PWD_CHECK:
    case MSG_CLOUD_ADD_DEVICE:
    case MSG_CLOUD_DEL_DEVICE:
    case MSG_CLOUD_EDIT_DEVICE:
    case MSG_CLOUD_SHARE_DEVICE:
    case MSG_CLOUD_GET_DEV_STATE:
    case MSG_CLOUD_IMPORT_DEVICES:
    case MSG_CLOUD_ALI_LOGIN:
        OnCloudNotify(notify);
        break;
    default:
        break;
    }
    return 0;
}

int CLoginDeviceMdl::OnResponse(const Inner_Msg_Envelope_t& response, const Inner_Msg_Envelope_t& request)
{
    // A key of 0 means that the stop was sent without a parked message, so there is nothing to
    // resume.
    if (response.nMsgId != MSG_REALPLAY_STOP_DEVICE || request.nOrigKey == 0)
        return 0;
    Inner_Msg_Envelope_t parked{};
    // Taking the message out can succeed only while it is still parked; any result but 0 ends the
    // matter without a logout.
    if (TakeWaitingMsg(request.nOrigKey, parked) == 0)
        OnStopDeviceReply(parked);
    return 0;
}

void CLoginDeviceMdl::OnStopDeviceReply(const Inner_Msg_Envelope_t& parked)
{
    // Handle 0 asks for the logout of the device itself, not the closing of one particular login.
    LogoutDevice(ReadMsg<DeviceMsg>(parked).deviceId, 0, 0);
}

void CLoginDeviceMdl::SendToGui(Inner_Msg_Envelope_t& notify)
{
    // The routing fields are filled in here, so callers set only the message id and the payload.
    notify.nMsgType = INNER_MSG_NOTIFY;
    notify.nSrcModule = MODULE_LOGINDEVICE;
    notify.nDstModule = MODULE_GUI;
    SendMsg(notify);
}

void CLoginDeviceMdl::SendDeviceNotify(int msgId, int deviceId)
{
    Inner_Msg_Envelope_t notify{};
    notify.nMsgId = msgId;
    WriteMsg(DeviceMsg{deviceId}, notify);
    SendToGui(notify);
}

void CLoginDeviceMdl::SendDeviceState(int deviceId, int handle)
{
    Inner_Msg_Envelope_t notify{};
    notify.nMsgId = MSG_NOTIFY_DEVICE_DISCONNECT;
    WriteMsg(DeviceDisconnectMsg{deviceId, handle}, notify);
    SendToGui(notify);
}
