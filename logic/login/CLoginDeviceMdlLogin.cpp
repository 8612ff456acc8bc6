// CLoginDeviceMdl: logging devices in and out, and the relogin list.
#include "CLoginDeviceMdl.h"

#include "CDataCenter.h"
#include "CDdnsClient.h"
#include "CMyThread.h"
#include "CNetSdkApi.h"
#include "CSdkManager.h"
#include "DdnsDeviceRecord.h"
#include "DeviceRef.h"
#include "DeviceStatus.h"
#include "FixedText.h"
#include "LoginConnState.h"
#include "MessageView.h"
#include "TextSplitting.h"

#include <QDebug>
#include <QHostInfo>

#include <cstring>

namespace {

// Configuration commands read right after a login.
constexpr int kCfgChannelNames = 1;
constexpr int kCfgTalkAudio = 2;
constexpr int kCfgResolutions = 7;
constexpr int kAllChannels = -1;
// Used for the channel names alone; the other two reads give up after kConfigWait_ms.
constexpr int kWaitForever_ms = -1;
constexpr int kConfigWait_ms = 1000;

// Answer of configuration command 7: sixteen "width*height" texts and the index of the current.
struct ResolutionList
{
    // The SDK writes its answer straight into this memory, so the order and sizes of the fields
    // must not change.
    char szText[16][32];
    int32_t nWord;
    int32_t nCurrent;
};

// Gives the address to log in to. A host name is resolved here, which blocks the calling thread
// until the lookup ends, and the first address found is taken. A failed lookup gives an empty
// text.
QByteArray LoginAddress(const DEVICEINFO& device)
{
    if (device.bIp != kAddressHostName)
        return FixedText(device.Adress);
    const QHostInfo lookup = QHostInfo::fromName(QString::fromUtf8(FixedText(device.Adress)));
    if (lookup.error() != QHostInfo::NoError || lookup.addresses().isEmpty())
        return QByteArray();
    return lookup.addresses().constFirst().toString().toUtf8();
}

// Takes the DDNS server's current address and port into the record; false when it does not know
// the device.
bool LookUpDdnsAddress(DEVICEINFO& device)
{
    DDNS_DEVICE_RECORD answer;
    std::memset(&answer, 0, sizeof(answer));
    int error = 0;
    // The device is looked up by its MAC, not by its address, since the address is what may have
    // changed.
    if (!CDdnsClient::GetInstance()->QueryDevice(QString::fromUtf8(FixedText(device.MAC)), answer, error))
        return false;
    CopyFixedText(device.Adress, DdnsRecordAddress(answer));
    device.Port = DdnsRecordLoginPort(answer);
    return true;
}

// Passes the SDK what is known of the device from earlier; the fields not set here go in as zero.
DEVLOGININFO LoginRecordOf(const DEVICEINFO& device)
{
    DEVLOGININFO info;
    std::memset(&info, 0, sizeof(info));
    info.nTotalChannel = device.TotalChannel;
    info.nAlarmChannel = device.AlarmChannel;
    info.nAlarmOutChannel = device.AlarmOutChannel;
    info.nDigitChannel = device.DigitChannel;
    info.nDevType = device.DevType;
    info.nServiceFlag = device.ServiceFlag;
    return info;
}

void TakeLoginReply(const DEVLOGININFO& info, DEVICEINFO& device)
{
    device.TotalChannel = info.nTotalChannel;
    device.AlarmChannel = info.nAlarmChannel;
    device.AlarmOutChannel = info.nAlarmOutChannel;
    device.AnalogChannel = info.nAnalogChannel;
    device.DigitChannel = info.nDigitChannel;
    device.TalkChannel = info.nTalkChannel;
    device.DevType = info.nDevType;
    // Only the low byte is kept: a flag of 0x103 is stored as 0x03.
    device.ServiceFlag = info.nServiceFlag & 0xFF;
    device.DevClass = info.nDevClass;
    device.ExtraChannel = info.nExtraChannel;
    device.ReplyWord11 = info.nReplyWord11;
}

} // namespace

// Returns 0 for a new login, 1 when the device was already logged in, -1 when the record or its
// SDK is not there, and -2 when the DDNS lookup or the login failed. The callers rely on this
// split: they treat -2 as worth another try.
int CLoginDeviceMdl::LoginDevice(int deviceId, bool& needSave)
{
    needSave = false;
    CDataCenter* store = CDataCenter::GetInstance();
    const DeviceRef device(store->GetDevice(deviceId));
    if (!device)
        return -1;
    // Taken before the status is checked, so that of two logins for the same device the later one
    // finds it logged in and returns 1 instead of opening a second session. Logging out passes
    // through the same gate.
    const CDeviceLoginGate::Pass pass(m_loginGate, deviceId);

    if (device->bIp == kAddressDdns && !LookUpDdnsAddress(*device))
        return -2;
    CNetSdkApi* sdk = m_pSdkManager->GetNetSdk(device->DevFac);
    if (!sdk)
        return -1;
    // An SDK loaded after the hub made this module (start-up loads them all before) gets the
    // callbacks here, or the alarms and lost links of its devices would reach nobody.
    HandCallbacksTo(*sdk);
    if (store->GetDeviceStatus(deviceId) == DEVICE_LOGGED_IN)
        return 1;

    char address[64] = {};
    CopyFixedText(address, LoginAddress(*device));
    DEVLOGININFO info = LoginRecordOf(*device);
    // Preset, so that a login which reports no error code can be told from one that does.
    int error = kLoginErrorUnset;
    const int handle = sdk->Brav_LoginDevice(address, device->Port, device->UserName, device->PassWord, &info, &error,
                                             CDataCenter::GetDeviceKindCode(device->bIp));
    int result = -2;
    int connState = ConnStateOfLoginError(error);
    if (handle != 0) {
        // Compared before TakeLoginReply, which overwrites these very counts. If the stored total
        // is 4 and the device reports 8, the record has to be saved.
        needSave = info.nTotalChannel != device->TotalChannel || info.nAlarmChannel != device->AlarmChannel;
        TakeLoginReply(info, *device);
        connState = kConnLoggedIn;
        // The handle is passed along because the record does not carry it yet. ReceiveReport finds
        // devices by that stored handle, so alarm reports begin to count only later.
        ReadLoginConfigs(sdk, *device, handle);
        device->LoginHandle = handle;
        store->SetDeviceStatus(deviceId, DEVICE_LOGGED_IN);
        // Makes the entry without which AlarmWorker drops the device's reports, and clears what an
        // earlier login left.
        ResetAlarmState(deviceId);
        result = 0;
    }
    // The user interface hears of a change only, so repeated failures with the same state do not
    // send a message each time.
    if (device->ConnState != connState) {
        device->ConnState = connState;
        SendDeviceNotify(MSG_NOTIFY_UPDATE_DEVICE, deviceId);
    }
    if (needSave)
        SendDeviceNotify(MSG_NOTIFY_SAVE_DEVICE, deviceId);
    return result;
}

void CLoginDeviceMdl::ReadLoginConfigs(CNetSdkApi* sdk, DEVICEINFO& device, int handle)
{
    CDataCenter* store = CDataCenter::GetInstance();
    auto names = std::make_unique<VG_CHANNELNAME_CFG>();
    std::memset(names.get(), 0, sizeof(VG_CHANNELNAME_CFG));
    // A failed read is not an error of the login: the store keeps what it had, and the next
    // configuration is still read.
    if (sdk->Brav_GetDevConfig(handle, kCfgChannelNames, kAllChannels, nullptr, names.get(), kWaitForever_ms, 0, false))
        store->SetChannelNameCfg(device.ID, names.get());

    TALKAUDIOCAPS caps;
    std::memset(&caps, 0, sizeof(caps));
    if (sdk->Brav_GetDevConfig(handle, kCfgTalkAudio, kAllChannels, nullptr, &caps, kConfigWait_ms, 0, false))
        store->SetTalkAudioCaps(device.ID, caps);

    // The index comes from the device and is checked against the sixteen texts before use. A
    // current text of "704*576" gives width 704 and height 576.
    ResolutionList resolutions;
    std::memset(&resolutions, 0, sizeof(resolutions));
    if (sdk->Brav_GetDevConfig(handle, kCfgResolutions, kAllChannels, nullptr, &resolutions, kConfigWait_ms, 0,
                               false) &&
        resolutions.nCurrent >= 0 && resolutions.nCurrent < 16) {
        const QByteArray current = FixedText(resolutions.szText[resolutions.nCurrent]);
        ParseNumberPair(QString::fromUtf8(current), &device.ResWidth, &device.ResHeight);
    }
}

int CLoginDeviceMdl::OnLoginRequest(const Inner_Msg_Envelope_t& request)
{
    const int deviceId = ReadMsg<DeviceMsg>(request).deviceId;
    bool needSave = false;
    ReloginEntry entry;
    int result = 0;
    // Taking the entry out keeps the relogin worker from trying the same device meanwhile. It has
    // to end in PutBack or Finish.
    if (m_reloginList.Take(deviceId, entry)) {
        result = LoginDevice(deviceId, needSave);
        if (result < 0) {
            entry.CountFailure();
            m_reloginList.PutBack(entry);
        } else {
            m_reloginList.Finish(deviceId);
        }
    } else {
        result = LoginDevice(deviceId, needSave);
        // A failed login puts the device on the list for later tries, but not with -1, where there
        // is no record or SDK to try with.
        if (result != 0 && result != 1 && result != -1)
            m_reloginList.AddUnlisted(deviceId);
    }
    // After a failure no response goes out; the caller gets the result as the return value.
    if (result != 0 && result != 1)
        return result;
    Inner_Msg_Envelope_t response{};
    // The response still tells 0 from 1, although this method returns 0 for both.
    MakeResponse(request, response, result);
    SendMsg(response);
    SendDeviceState(deviceId, 0);
    return 0;
}

void CLoginDeviceMdl::OnReloginNotify(int msgId, int deviceId)
{
    // The user interface deletes the record right after it posts the deletion, so the entry goes
    // whether or not the store still has the device.
    if (msgId == MSG_LOGIN_DEL_DEVICE) {
        m_reloginList.Remove(deviceId);
        return;
    }
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(deviceId));
    if (!device)
        return;
    switch (msgId) {
    case MSG_LOGIN_ADD_DEVICE:
        m_reloginList.AddUnlisted(deviceId);
        break;
    case MSG_LOGIN_RELOGIN_DEVICE:
        // A logged-in device leaves the list, so a changed record reconnects whenever the device
        // is logged in; otherwise the new data would wait for the next lost link.
        if (device->LoginHandle != 0) {
            CDataCenter::GetInstance()->SetDeviceStatus(deviceId, DEVICE_RECONNECTING);
            SendDeviceState(deviceId, device->LoginHandle);
        }
        break;
    default:
        break;
    }
}

// Handles the first entry of the list and tells whether a login was tried, which decides how long
// ReloginLoop pauses.
bool CLoginDeviceMdl::ReloginPass()
{
    ReloginEntry entry;
    if (!m_reloginList.TakeFirst(entry))
        return false;
    // An entry that is not due is counted and put back as well, so its count moves on with the
    // passes it waits.
    if (!entry.IsDue()) {
        entry.CountFailure();
        m_reloginList.PutBack(entry);
        return false;
    }
    bool needSave = false;
    const int result = LoginDevice(entry.nDevId, needSave);
    if (result == 0 || result == 1) {
        m_reloginList.Finish(entry.nDevId);
        SendDeviceState(entry.nDevId, 0);
    } else if (result == -1) {
        // With the record or the SDK gone, further tries would fail the same way, so the entry is
        // dropped.
        m_reloginList.Finish(entry.nDevId);
    } else {
        entry.CountFailure();
        m_reloginList.PutBack(entry);
    }
    return true;
}

void CLoginDeviceMdl::ReloginLoop(void* module)
{
    auto* self = static_cast<CLoginDeviceMdl*>(module);
    while (!self->m_reloginStop.IsSet()) {
        const bool attempted = self->ReloginPass();
        self->m_clock->Pause(LoginWorker::Relogin, attempted ? kReloginAttemptPause_ms : kReloginIdlePause_ms,
                             self->m_reloginStop);
    }
}

// There are three ways to log out. A handle with a real factory closes just that session and needs
// no record in the store. A handle with kReconnectFactoryWord closes a lost login and prepares the
// next one. Without a handle, the device's current login from the store is closed.
void CLoginDeviceMdl::LogoutDevice(int deviceId, int handle, int factoryId)
{
    if (handle != 0 && factoryId != kReconnectFactoryWord) {
        if (CNetSdkApi* sdk = m_pSdkManager->GetNetSdk(factoryId))
            sdk->Brav_Logout(handle);
        // Done even when the factory has no SDK, so no alarm state stays behind for the device.
        RemoveAlarmState(deviceId);
        return;
    }
    if (handle != 0) {
        LogoutForReconnect(deviceId, handle);
        return;
    }
    CDataCenter* store = CDataCenter::GetInstance();
    const DeviceRef device(store->GetDevice(deviceId));
    qDebug() << "lLogOutID11111111111:" << deviceId;
    if (!device)
        return;
    const CDeviceLoginGate::Pass pass(m_loginGate, deviceId);
    // Checked inside the gate, so a second logout that had to wait finds the work done and does
    // not close the handle again.
    if (store->GetDeviceStatus(deviceId) == DEVICE_LOGGED_OUT)
        return;
    CNetSdkApi* sdk = m_pSdkManager->GetNetSdk(device->DevFac);
    if (!sdk)
        return;
    qDebug() << "lLogOutID" << device->LoginHandle;
    sdk->Brav_Logout(device->LoginHandle);
    device->LoginHandle = 0;
    device->ConnState = kConnLoggedOut;
    store->SetDeviceStatus(deviceId, DEVICE_LOGGED_OUT);
    SendDeviceState(deviceId, 0);
    ResetAlarmState(deviceId);
}

void CLoginDeviceMdl::LogoutForReconnect(int deviceId, int handle)
{
    CDataCenter* store = CDataCenter::GetInstance();
    const DeviceRef device(store->GetDevice(deviceId));
    if (!device)
        return;
    {
        // The pass ends with this block, so the gate is free before the device goes on the relogin
        // list, where the worker may pick it up.
        const CDeviceLoginGate::Pass pass(m_loginGate, deviceId);
        if (store->GetDeviceStatus(deviceId) == DEVICE_LOGGED_OUT)
            return;
        CNetSdkApi* sdk = m_pSdkManager->GetNetSdk(device->DevFac);
        if (!sdk || device->LoginHandle == 0)
            return;
        // Closes the handle that was passed in, even if the record holds a newer one. If login 5
        // was lost and the device now has 7, session 5 is closed and 7 goes on.
        sdk->Brav_Logout(handle);
        // The device logged in again since that login was lost: the new login stays.
        if (device->LoginHandle != handle)
            return;
        device->LoginHandle = 0;
        store->SetDeviceStatus(deviceId, DEVICE_RECONNECTING);
        // The channel states came from the lost login, so they are set back to their defaults.
        store->SetDeviceChannelStates(deviceId, CHANNELSTATEINFO());
        qDebug("my loginout");
    }
    m_reloginList.AddUnlisted(deviceId);
    ResetAlarmState(deviceId);
}

// Closes the SDK sessions, including second ones, and leaves the handles and states in the store
// and the relogin list untouched.
void CLoginDeviceMdl::LogoutAll()
{
    CDataCenter* store = CDataCenter::GetInstance();
    for (DeviceRef device(store->GetFirstDevice()); device; device.reset(store->GetNextDevice())) {
        CNetSdkApi* sdk = m_pSdkManager->GetNetSdk(device->DevFac);
        if (!sdk)
            continue;
        if (device->LoginHandle != 0)
            sdk->Brav_Logout(device->LoginHandle);
        if (device->SecondHandle != 0)
            sdk->Brav_Logout(device->SecondHandle);
    }
}

void CLoginDeviceMdl::ReceiveDisconnect(int login)
{
    CDataCenter* store = CDataCenter::GetInstance();
    if (const DeviceRef device{store->GetDeviceByLoginHandle(login)}) {
        // LoginHandle stays set here, because LogoutForReconnect returns early on a zero handle
        // and still has to close this login.
        store->SetDeviceStatus(device->ID, DEVICE_RECONNECTING);
        SendAlarm(device->ID, kAlarmDisconnection, 0, m_clock->Now(), 1);
        SendDeviceState(device->ID, login);
        return;
    }
    // Losing the second connection alone raises no alarm and no relogin; its handle is just
    // forgotten.
    if (const DeviceRef device{store->GetDeviceByHandle2(login)})
        device->SecondHandle = 0;
}
