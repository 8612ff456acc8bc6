// CLoginDeviceMdl: cloud accounts (Danale, Ali and the maker's cloud) and the cloud-device state
// query.
#include "CLoginDeviceMdl.h"

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CMyThread.h"
#include "CNetSdkApi.h"
#include "CSdkManager.h"
#include "CloudListRecords.h"
#include "DeviceRef.h"
#include "FixedText.h"
#include "GuiThreadCall.h"
#include "IMainWindowDevices.h"
#include "LoginConnState.h"
#include "LoginMessages.h"
#include "NotifyMessages.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Handles the cloud requests of the user interface and brings the devices of the cloud accounts
// into the local store. OnCloudNotify picks the handler, which calls the cloud SDK and reports
// back through SendCloudAnswer. Devices found there become CloudDevice values and pass through
// TakeInCloudDevice, which has the main window add or update them on its own thread. Separately,
// CloudGetDevState and the CloudStatePoll worker send the cloud-device states to the SDK in
// batches and share m_statePollMutex for that call.
constexpr int kCloudDevicePort = 34567;
constexpr int kDanalePageSize = 40;
constexpr int kAliListSize = 1024;
constexpr int kNyAccountPageSize = 100;
constexpr int kNyGroupPageSize = 40;
constexpr int kStateBatchSize = 1000;
constexpr int kDevTypeDvr = 1;

// What a cloud-device login uses when the settings name none: those platforms' device default.
const char* const kDefaultCloudDeviceUser = "admin";
const char* const kDefaultCloudDevicePassword = "quelp";

// A message text; the sender may have filled the whole area without a terminating zero.
QByteArray MessageText(const char (&text)[256])
{
    return FixedText(text);
}

// Collects cloud devices for the state query and hands them to the SDK a thousand at a time.
class CloudStateBatch
{
public:
    // The mutex is held by reference and has to outlive the batch. There is no flush on
    // destruction, so the caller ends with Flush or the last partial batch is lost.
    CloudStateBatch(CNetSdkApi* cloud, std::mutex& queryMutex)
        : m_pCloud(cloud)
        , m_queryMutex(queryMutex)
    {
        m_entries.reserve(kStateBatchSize);
    }

    void Add(const DEVICEINFO& device, bool online)
    {
        CloudStateEntry entry;
        std::memset(&entry, 0, sizeof(entry));
        // The whole field is copied, without regard to a terminating zero, so the address area
        // must be at least as long as szCloudId.
        std::memcpy(entry.szCloudId, device.Adress, sizeof(entry.szCloudId));
        entry.nOnline = online ? 1 : 0;
        m_entries.push_back(entry);
        // With 2300 devices, two full batches go out from here and the remaining 300 wait for the
        // caller's Flush.
        if (static_cast<int>(m_entries.size()) == kStateBatchSize)
            Flush();
    }

    // The SDK fills in the entries; nothing of them is read back.
    void Flush()
    {
        if (m_entries.empty())
            return;
        if (m_pCloud) {
            // Locked for the SDK call alone, so that a requested query and the poll worker's query
            // do not overlap.
            std::lock_guard<std::mutex> lock(m_queryMutex);
            m_pCloud->BRAV_ZQ_GerDevState(m_entries.data(), static_cast<int>(m_entries.size()));
        }
        // Cleared even without a cloud SDK, which keeps the batch from growing past its size.
        m_entries.clear();
    }

private:
    CNetSdkApi* m_pCloud = nullptr;
    std::mutex& m_queryMutex;
    std::vector<CloudStateEntry> m_entries;
};

} // namespace

void CLoginDeviceMdl::OnCloudNotify(const Inner_Msg_Envelope_t& notify)
{
    // Handled before the SDK is fetched, because this request also logs devices in and its batch
    // copes with a null SDK.
    if (notify.nMsgId == MSG_CLOUD_GET_DEV_STATE) {
        CloudGetDevState(notify);
        return;
    }
    CNetSdkApi* cloud = m_pSdkManager->GetNetSdk(kCloudFactory);
    if (!cloud)
        return;
    // Answers 19-27 follow the requests 207-215 in order.
    const int answerId = MSG_NOTIFY_CLOUD_RESULT + (notify.nMsgId - MSG_CLOUD_DANA_LOGIN);
    switch (notify.nMsgId) {
    case MSG_CLOUD_DANA_LOGIN:
        DanaLogin(cloud, notify);
        break;
    case MSG_CLOUD_REGISTER:
        SendCloudAnswer(answerId, cloud->BRAV_Registered(notify.szText1));
        break;
    case MSG_CLOUD_REG_CHECK:
        SendCloudAnswer(answerId, cloud->BRAV_UserRegCheck(notify.szText1, notify.szText2, notify.szText3));
        break;
    case MSG_CLOUD_FORGET_PWD:
        SendCloudAnswer(answerId, cloud->BRAV_ForgetPwd(notify.szText1));
        break;
    case MSG_CLOUD_FORGET_PWD_CHECK:
        SendCloudAnswer(answerId, cloud->BRAV_ForgetPwdCheck(notify.szText1, notify.szText2, notify.szText3));
        break;
    case MSG_CLOUD_ADD_DEVICE:
        CloudAddDevice(cloud, notify);
        break;
    case MSG_CLOUD_DEL_DEVICE:
        CloudDelDevice(cloud, notify);
        break;
    case MSG_CLOUD_EDIT_DEVICE:
        CloudEditDevice(cloud, notify);
        break;
    case MSG_CLOUD_SHARE_DEVICE:
        SendCloudAnswer(answerId, cloud->BRAV_DeviceShare(notify.szText1, notify.szText2, notify.szText3,
                                                          ReadMsg<CloudShareMsg>(notify).value));
        break;
    case MSG_CLOUD_IMPORT_DEVICES:
        ImportNyDevices(cloud, notify);
        break;
    case MSG_CLOUD_ALI_LOGIN:
        AliLogin(cloud, notify);
        break;
    default:
        break;
    }
}

void CLoginDeviceMdl::SendCloudAnswer(int answerId, int value, int extra)
{
    Inner_Msg_Envelope_t answer{};
    answer.nMsgId = answerId;
    WriteMsg(CloudAnswerMsg{value, extra}, answer);
    SendToGui(answer);
}

int CLoginDeviceMdl::CallMainWindow(std::function<int(IMainWindowDevices&)> operation)
{
    // The same -1 stands for a main window that is not installed, so callers see one failure
    // value.
    int result = -1;
    // The result is a local variable that is returned right after, so the call must be finished
    // with it on return.
    RunOnGuiThread(
        [operation = std::move(operation)] {
            IMainWindowDevices* mainWindow = IMainWindowDevices::Installed();
            return mainWindow ? operation(*mainWindow) : -1;
        },
        m_moduleStop, result);
    return result;
}

int CLoginDeviceMdl::CreateCloudOrg(const QByteArray& name, int parentId)
{
    ORGINFO org;
    // The record carries the parent's ID in OrgID; the ID of the organisation itself is looked up
    // afterwards.
    org.OrgID = parentId;
    CopyFixedText(org.OrgName, name.constData());
    CallMainWindow([org](IMainWindowDevices& mainWindow) { return mainWindow.AddGroupOrg(org); });
    // The ID comes from the store by name, whatever AddGroupOrg answered. The lookup uses the
    // copied name in the record rather than the argument, so that both sides see the same text if
    // the field could not hold all of it.
    return CDataCenter::GetInstance()->GetOrgIdByName(org.OrgName);
}

CLoginDeviceMdl::CloudDevice CLoginDeviceMdl::AccountCloudDevice(const QByteArray& name, const QByteArray& cloudId,
                                                                 int bIp, int orgId)
{
    const CGlobalContext* context = CGlobalContext::GetInstance();
    CloudDevice device;
    device.name = name;
    device.address = cloudId;
    // User name and password fall back separately: a setting that names just one of them is still
    // used.
    device.userName = context->m_strCloudDeviceUser.isEmpty() ? QByteArray(kDefaultCloudDeviceUser)
                                                              : context->m_strCloudDeviceUser.toUtf8();
    device.password = context->m_strCloudDevicePwd.isEmpty() ? QByteArray(kDefaultCloudDevicePassword)
                                                             : context->m_strCloudDevicePwd.toUtf8();
    device.bIp = bIp;
    device.nOrgId = orgId;
    return device;
}

void CLoginDeviceMdl::TakeInCloudDevice(const CloudDevice& device)
{
    CDataCenter* store = CDataCenter::GetInstance();
    DEVICEINFO record;
    // The cloud ID, kept as the address, decides whether the device is already known. A known
    // record is copied first, so that fields not set below survive the update.
    if (const int storedId = store->GetDeviceIdByAddress(QString::fromUtf8(device.address))) {
        if (const DeviceRef stored{store->GetDevice(storedId)})
            record = *stored;
    }
    CopyFixedText(record.DevName, device.name.constData());
    CopyFixedText(record.Adress, device.address.constData());
    CopyFixedText(record.UserName, device.userName.constData());
    CopyFixedText(record.PassWord, device.password.constData());
    if (device.bSetsType)
        record.DevType = device.nDevType;
    // Port, address kind and organisation are overwritten for known devices too, so an update
    // moves a device back into the organisation given here.
    record.Port = kCloudDevicePort;
    record.bIp = device.bIp;
    record.OrgID = device.nOrgId;
    // An ID other than zero came from the stored record, so this is an update, and updates are not
    // logged. The lambda captures its own copy of the record for the main window's thread.
    if (record.ID != 0) {
        CallMainWindow([record](IMainWindowDevices& mainWindow) { return mainWindow.UpdateDevice(record); });
        return;
    }
    CallMainWindow([record](IMainWindowDevices& mainWindow) { return mainWindow.AddDevice(record); });
    LogAddedCloudDevice(device.address);
}

void CLoginDeviceMdl::LogAddedCloudDevice(const QByteArray& cloudId)
{
    Inner_Msg_t log{};
    log.nMsgId = MSG_NOTIFY_LOG;
    log.nMsgType = INNER_MSG_NOTIFY;
    OperationLogMsg entry;
    entry.time_s = static_cast<int32_t>(m_clock->Now());
    WriteMsg(entry, log);
    // The label is translated before the cloud ID is appended, so the ID itself does not take part
    // in the key lookup.
    const QByteArray text = TranslateKey(QStringLiteral("Device.Add device,CloudID:")).toUtf8() + cloudId;
    CopyFixedText(log.szText1, text.constData());
    CGlobalContext::GetInstance()->PushGuiMsg(log);
}

void CLoginDeviceMdl::DanaLogin(CNetSdkApi* cloud, const Inner_Msg_t& notify)
{
    int32_t loginResult = 0;
    // The list is the cloud's to give: it is asked for whatever the login answered, and the
    // answer carries the login's result either way.
    cloud->BRAV_LoginUser(notify.szText1, notify.szText2, &loginResult);
    std::vector<DanaleDeviceEntry> page(kDanalePageSize);
    // This counts devices, not pages, so it moves on 0, 40, 80.
    int start = 0;
    int count = cloud->BRAV_GetDeviceList(page.data(), start, kDanalePageSize);
    // Made even when the list is empty; its ID is remembered in the store before devices go into
    // it.
    const int orgId = CreateCloudOrg(TranslateKey(QStringLiteral("danale")).toUtf8(), 0);
    CDataCenter::GetInstance()->m_nDanaleOrgId = orgId;
    while (true) {
        // The smaller value keeps the loop inside the page buffer, and a negative count takes in
        // nothing.
        for (int i = 0; i < std::min(count, kDanalePageSize); ++i) {
            CloudDevice device =
                AccountCloudDevice(FixedText(page[i].szName), FixedText(page[i].szCloudId), kAddressDanaleCloud, orgId);
            device.bSetsType = true;
            device.nDevType = page[i].nDevType;
            TakeInCloudDevice(device);
        }
        // Any count but a full page ends the list. With 95 devices the counts are 40, 40 and 15;
        // with exactly 80, a third request returning 0 ends it.
        if (count != kDanalePageSize)
            break;
        start += kDanalePageSize;
        count = cloud->BRAV_GetDeviceList(page.data(), start, kDanalePageSize);
    }
    SendCloudAnswer(MSG_NOTIFY_CLOUD_RESULT, loginResult);
}

void CLoginDeviceMdl::AliLogin(CNetSdkApi* cloud, const Inner_Msg_t& notify)
{
    int32_t loginResult = 0;
    const bool loggedIn = cloud->BRAV_LoginAliUser(notify.szText1, notify.szText2, &loginResult);
    // Unlike the Danale login, the list is asked for only after a successful login, and the
    // organisation is made only when there are devices to put in it.
    if (loggedIn) {
        std::vector<AliDeviceEntry> list(kAliListSize);
        const int count = std::min(cloud->BRAV_GetAliDeviceList(list.data()), kAliListSize);
        if (count > 0) {
            const int orgId = CreateCloudOrg(TranslateKey(QStringLiteral("AliCloud")).toUtf8(), 0);
            CDataCenter::GetInstance()->m_nAliOrgId = orgId;
            for (int i = 0; i < count; ++i) {
                CloudDevice device = AccountCloudDevice(FixedText(list[i].szName), FixedText(list[i].szCloudId),
                                                        kAddressAliCloud, orgId);
                device.bSetsType = true;
                device.nDevType = list[i].nDevType;
                TakeInCloudDevice(device);
            }
        }
    }
    // Here 1 means success, and the SDK's own login result travels as the extra value, on failure
    // as well.
    SendCloudAnswer(MSG_NOTIFY_ALI_LOGIN, loggedIn ? 1 : 0, loginResult);
}

void CLoginDeviceMdl::CloudAddDevice(CNetSdkApi* cloud, const Inner_Msg_t& notify)
{
    const int result = cloud->BRAV_AddDevice(notify.szText1, notify.szText2);
    // The store follows the cloud: a device the cloud refused is not added locally, and the result
    // is answered either way.
    if (result == 0) {
        // The organisation is found by the same translated name DanaLogin creates it under, so the
        // two keys must stay equal.
        const int orgId =
            CDataCenter::GetInstance()->GetOrgIdByName(TranslateKey(QStringLiteral("danale")).toUtf8().constData());
        // The request carries the cloud ID in its first text and the device name in the second.
        CloudDevice device =
            AccountCloudDevice(MessageText(notify.szText2), MessageText(notify.szText1), kAddressDanaleCloud, orgId);
        device.bSetsType = true;
        device.nDevType = kDevTypeDvr;
        TakeInCloudDevice(device);
    }
    SendCloudAnswer(MSG_NOTIFY_CLOUD_RESULT + (MSG_CLOUD_ADD_DEVICE - MSG_CLOUD_DANA_LOGIN), result);
}

void CLoginDeviceMdl::CloudEditDevice(CNetSdkApi* cloud, const Inner_Msg_t& notify)
{
    const int result = cloud->BRAV_DeviceEdit(notify.szText1, notify.szText2);
    // The cloud ID in the first text finds the stored record, which then takes the new name. User
    // name and password are set again from the settings.
    if (result == 0) {
        const int orgId =
            CDataCenter::GetInstance()->GetOrgIdByName(TranslateKey(QStringLiteral("danale")).toUtf8().constData());
        TakeInCloudDevice(
            AccountCloudDevice(MessageText(notify.szText2), MessageText(notify.szText1), kAddressDanaleCloud, orgId));
    }
    SendCloudAnswer(MSG_NOTIFY_CLOUD_RESULT + (MSG_CLOUD_EDIT_DEVICE - MSG_CLOUD_DANA_LOGIN), result);
}

void CLoginDeviceMdl::CloudDelDevice(CNetSdkApi* cloud, const Inner_Msg_t& notify)
{
    const int result = cloud->BRAV_DecDevice(notify.szText1);
    CDataCenter* store = CDataCenter::GetInstance();
    if (result == 0) {
        const int deviceId = store->GetDeviceIdByAddress(QString::fromUtf8(MessageText(notify.szText1)));
        // A device the cloud has deleted but the store does not know needs no local work; just the
        // answer goes out.
        if (const DeviceRef device{deviceId ? store->GetDevice(deviceId) : nullptr}) {
            // The main window gets a copy, so the deletion does not depend on the stored record it
            // removes.
            const DEVICEINFO record(*device);
            CallMainWindow([record](IMainWindowDevices& mainWindow) { return mainWindow.DelDevice(record); });
        }
    }
    SendCloudAnswer(MSG_NOTIFY_CLOUD_RESULT + (MSG_CLOUD_DEL_DEVICE - MSG_CLOUD_DANA_LOGIN), result);
}

void CLoginDeviceMdl::CloudGetDevState(const Inner_Msg_t& notify)
{
    const bool withLogins = ReadMsg<CloudDevStateMsg>(notify).withLogins;
    CDataCenter* store = CDataCenter::GetInstance();
    CloudStateBatch batch(m_pSdkManager->GetNetSdk(kCloudFactory), m_statePollMutex);
    for (DeviceRef device(store->GetFirstDevice()); device; device.reset(store->GetNextDevice())) {
        // These logins run one after another on this thread, so the final answer waits until they
        // have been tried.
        if (withLogins && device->bIp == kAddressP2pV1) {
            // As request 202 does, answer included.
            Inner_Msg_Envelope_t login{};
            login.nMsgId = MSG_LOGIN_DEVICE;
            login.nMsgType = INNER_MSG_REQUEST;
            login.nSrcModule = MODULE_GUI;
            login.nDstModule = MODULE_LOGINDEVICE;
            WriteMsg(DeviceMsg{static_cast<int32_t>(device->ID)}, login);
            OnLoginRequest(login);
        } else if (device->bIp == kAddressNyCloud) {
            // A logged-in device counts as online here as well, whereas the poll worker counts
            // only the state kConnCloudOnline.
            batch.Add(*device, device->ConnState == kConnLoggedIn || device->ConnState == kConnCloudOnline);
        }
    }
    batch.Flush();
    // A worker that is already polling is left alone. Otherwise the stop is reset before the
    // start, because a stop still set would end the loop at its first pause.
    if (withLogins && !m_statePollWorker->isRunning()) {
        m_statePollStop.Reset();
        m_statePollWorker->SetThreadFunc(&CLoginDeviceMdl::CloudStatePoll, this);
        m_statePollWorker->start(QThread::InheritPriority);
    }
    SendCloudAnswer(MSG_NOTIFY_DEV_STATE, 1);
}

void CLoginDeviceMdl::CloudStatePoll(void* module)
{
    auto* self = static_cast<CLoginDeviceMdl*>(module);
    CDataCenter* store = CDataCenter::GetInstance();
    // The pause comes first, since the request that started the worker has just sent a query
    // itself. A true result from it ends the loop.
    while (!self->m_clock->Pause(LoginWorker::StatePoll, kStatePollPause_ms, self->m_statePollStop)) {
        // Value 0 announces the start of a round, and value 1 below its end.
        self->SendCloudAnswer(MSG_NOTIFY_DEV_STATE, 0);
        CloudStateBatch batch(self->m_pSdkManager->GetNetSdk(kCloudFactory), self->m_statePollMutex);
        for (DeviceRef device(store->GetFirstDevice()); device; device.reset(store->GetNextDevice())) {
            if (device->bIp == kAddressNyCloud)
                batch.Add(*device, device->ConnState == kConnCloudOnline);
        }
        batch.Flush();
        self->SendCloudAnswer(MSG_NOTIFY_DEV_STATE, 1);
    }
}

void CLoginDeviceMdl::ImportNyDevices(CNetSdkApi* cloud, const Inner_Msg_t& notify)
{
    const bool loggedIn = cloud->BRAV_LoginNyUser(notify.szText1, notify.szText2);
    if (loggedIn) {
        const QByteArray account = MessageText(notify.szText1);
        std::vector<NyCloudEntry> page(kNyAccountPageSize);
        std::vector<QByteArray> path;
        int count = kNyAccountPageSize;
        for (int pageNumber = 0; count == kNyAccountPageSize; ++pageNumber) {
            // Set to zero before the call, so that a request which leaves it untouched ends the
            // loop instead of repeating. An account with 250 entries gives 100, 100 and 50 on
            // pages 0 to 2.
            count = 0;
            cloud->BRAV_GetNyDevList("0", pageNumber, kNyAccountPageSize, page.data(), &count);
            if (count <= 0)
                continue;
            // Made only for a page that holds something, so an empty account leaves no
            // organisation behind.
            const int accountOrgId = CreateCloudOrg(account, 0);
            for (int i = 0; i < std::min(count, kNyAccountPageSize); ++i)
                TakeInNyEntry(cloud, page[i], accountOrgId, path);
        }
    }
    // Called after a failed login too. The answer is 0 for success and -1 for failure, unlike the
    // 1 and 0 of the Ali login.
    cloud->BRAV_Importend();
    SendCloudAnswer(MSG_NOTIFY_IMPORT_RESULT, loggedIn ? 0 : -1);
}

void CLoginDeviceMdl::ImportNyGroup(CNetSdkApi* cloud, int orgId, const QByteArray& groupId,
                                    std::vector<QByteArray>& path)
{
    // The path holds the groups now being read, from the outermost inwards. If A contains B and B
    // contains A again, the second A ends here instead of recursing without end.
    if (std::find(path.begin(), path.end(), groupId) != path.end())
        return;
    path.push_back(groupId);
    // Each level needs its own page, because a nested group is read while this one is still being
    // walked through.
    std::vector<NyCloudEntry> page(kNyGroupPageSize);
    int count = kNyGroupPageSize;
    for (int pageNumber = 0; count == kNyGroupPageSize; ++pageNumber) {
        count = 0;
        cloud->BRAV_GetNyDevList(groupId.constData(), pageNumber, kNyGroupPageSize, page.data(), &count);
        for (int i = 0; i < std::min(count, kNyGroupPageSize); ++i)
            TakeInNyEntry(cloud, page[i], orgId, path);
    }
    // Taken off again, so the same group may still be read in a neighbouring branch.
    path.pop_back();
}

void CLoginDeviceMdl::TakeInNyEntry(CNetSdkApi* cloud, const NyCloudEntry& entry, int orgId,
                                    std::vector<QByteArray>& path)
{
    const QByteArray name = FixedText(entry.szName);
    switch (entry.nEntryType) {
    case kNyGroup:
        // The group's name serves both as the name of its organisation and as the ID its content
        // is requested by. The organisation is made before the path check, since it is an argument
        // of the call.
        ImportNyGroup(cloud, CreateCloudOrg(name, orgId), name, path);
        break;
    case kNyCloudDevice:
    case kNyAddressDevice: {
        CloudDevice device;
        device.name = name;
        device.address = FixedText(entry.szAddress);
        device.userName = FixedText(entry.szUserName);
        device.password = FixedText(entry.szPassWord);
        device.bIp = entry.nEntryType == kNyCloudDevice ? kAddressNyCloud : kAddressIp;
        device.nOrgId = orgId;
        TakeInCloudDevice(device);
        break;
    }
    default:
        break;
    }
}

void CLoginDeviceMdl::OnDevStatusChange(const char* cloudId, int length)
{
    if (!cloudId)
        return;
    CDataCenter* store = CDataCenter::GetInstance();
    const int deviceId = store->GetDeviceIdByAddress(QString::fromUtf8(cloudId));
    const DeviceRef device(deviceId ? store->GetDevice(deviceId) : nullptr);
    if (!device)
        return;
    const int state = device->LoginHandle == 0 && length > 0 ? kConnCloudOnline : kConnLoggedOut;
    // An unchanged state sends nothing, so repeated reports do not make the user interface
    // refresh.
    if (device->ConnState == state)
        return;
    // This is the state that the queries above pass to the SDK as online or not.
    device->ConnState = state;
    SendDeviceNotify(MSG_NOTIFY_UPDATE_DEVICE, deviceId);
}
