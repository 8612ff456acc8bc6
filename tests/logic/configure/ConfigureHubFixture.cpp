#include "ConfigureHubFixture.h"

#include "CConfigureMdl.h"
#include "CGlobalContext.h"
#include "CLogicMdl.h"
#include "CNetSdkApi.h"
#include "CSdkManager.h"
#include "DeviceRef.h"
#include "FixedText.h"

#include <QTest>

namespace {

constexpr int kWaitLimit_ms = 20000;
constexpr int kLoggedIn = 2;

int RecordGuiMessage(const Inner_Msg_t* message, void* user)
{
    ::Received received;
    received.hook = Hook::Gui;
    static_cast<Inner_Msg_t&>(received.envelope) = *message;
    static_cast<MessageLog*>(user)->Add(received);
    return 0;
}

} // namespace

ConfigureHubFixture::ConfigureHubFixture(CSdkManager* sdkManager, int searchWorkers, int searchWait_ms)
    : m_pSdkManager(sdkManager)
{
    m_tree.WriteEmptyOrganisation();
    CDataCenter::ReleaseInstance();
    CGlobalContext::CreateInstance(m_tree.ProgramFolder());
    CDataCenter::GetInstance()->LoadAll();

    CLogicMdl::SetModuleFactory(MODULE_CONFIGURE, [=](CProcessBase* router) {
        return new CConfigureMdl(router, sdkManager, searchWorkers, searchWait_ms);
    });
    CLogicMdl::SetModuleFactory(MODULE_LOGINDEVICE, [this](CProcessBase* router) {
        auto* module = new RecordingModule(MODULE_LOGINDEVICE, router);
        module->onRequest = [this](RecordingModule& self, const Inner_Msg_Envelope_t& request) {
            if (request.nMsgId != MSG_LOGIN_DEVICE)
                return -1;
            ++m_loginRequests;
            Inner_Msg_Envelope_t answer{};
            CProcessBase::MakeResponse(request, answer, LogIn(request.nParam[6]) != 0 ? 0 : -2);
            self.SendMsg(answer);
            return 0;
        };
        return module;
    });
    m_hub = std::make_unique<CLogicMdl>();
    m_hub->SetGuiCallback(&RecordGuiMessage, &m_gui);
}

ConfigureHubFixture::~ConfigureHubFixture()
{
    m_hub.reset();
    CLogicMdl::SetModuleFactory(MODULE_CONFIGURE, {});
    CLogicMdl::SetModuleFactory(MODULE_LOGINDEVICE, {});
    CDataCenter::ReleaseInstance();
    CGlobalContext::ReleaseInstance();
}

int ConfigureHubFixture::AddDevice(int port, int totalChannels, const char* password)
{
    DEVICEINFO device;
    CopyFixedText(device.DevName, "device");
    CopyFixedText(device.Adress, "127.0.0.1");
    CopyFixedText(device.UserName, "admin");
    CopyFixedText(device.PassWord, password);
    device.Port = port;
    device.TotalChannel = totalChannels;
    const int id = Store()->AddDevice(&device);
    return id > 0 ? id : 0;
}

int ConfigureHubFixture::LogIn(int deviceId)
{
    DeviceRef device(Store()->GetDevice(deviceId));
    CNetSdkApi* sdk = device ? m_pSdkManager->GetNetSdk(device->DevFac) : nullptr;
    if (!sdk)
        return 0;
    DEVLOGININFO reply{};
    int error = 0;
    const int handle = sdk->Brav_LoginDevice(device->Adress, device->Port, device->UserName, device->PassWord, &reply,
                                             &error, 0);
    if (handle != 0) {
        device->LoginHandle = handle;
        Store()->SetDeviceStatus(deviceId, kLoggedIn);
    }
    return handle;
}

void ConfigureHubFixture::LogOut(int deviceId)
{
    DeviceRef device(Store()->GetDevice(deviceId));
    if (!device || device->LoginHandle == 0)
        return;
    if (CNetSdkApi* sdk = m_pSdkManager->GetNetSdk(device->DevFac))
        sdk->Brav_Logout(device->LoginHandle);
    device->LoginHandle = 0;
    Store()->SetDeviceStatus(deviceId, 0);
}

Inner_Msg_t ConfigureHubFixture::Message(int msgId, int kind, int deviceId, int channel)
{
    Inner_Msg_t message{};
    message.nMsgId = msgId;
    message.nMsgType = kind;
    message.nParam[6] = deviceId;
    message.nParam[0] = channel;
    return message;
}

int ConfigureHubFixture::Post(Inner_Msg_t request)
{
    request.nMsgType = INNER_MSG_REQUEST;
    request.nSeq = m_nextSeq++;
    m_hub->PostFromGui(request);
    return request.nSeq;
}

Inner_Msg_t ConfigureHubFixture::Request(Inner_Msg_t request)
{
    Inner_Msg_t answer{};
    if (!WaitForAnswer(Post(request), &answer))
        answer.nResult = kNoAnswer;
    return answer;
}

void ConfigureHubFixture::Notify(Inner_Msg_t notify)
{
    notify.nMsgType = INNER_MSG_NOTIFY;
    m_hub->PostFromGui(notify);
}

bool ConfigureHubFixture::WaitForAnswer(int seq, Inner_Msg_t* answer)
{
    return WaitUntil([&] {
        for (const ::Received& entry : m_gui.Entries()) {
            if (entry.envelope.nMsgType == INNER_MSG_RESPONSE && entry.envelope.nSeq == seq) {
                *answer = entry.envelope;
                return true;
            }
        }
        return false;
    });
}

std::vector<Inner_Msg_t> ConfigureHubFixture::Received() const
{
    std::vector<Inner_Msg_t> messages;
    for (const ::Received& entry : m_gui.Entries())
        messages.push_back(entry.envelope);
    return messages;
}

std::vector<Inner_Msg_t> ConfigureHubFixture::Notifications(int msgId) const
{
    std::vector<Inner_Msg_t> found;
    for (const Inner_Msg_t& message : Received()) {
        if (message.nMsgType == INNER_MSG_NOTIFY && message.nMsgId == msgId)
            found.push_back(message);
    }
    return found;
}

bool ConfigureHubFixture::WaitUntil(const std::function<bool()>& satisfied)
{
    return QTest::qWaitFor(satisfied, kWaitLimit_ms);
}
