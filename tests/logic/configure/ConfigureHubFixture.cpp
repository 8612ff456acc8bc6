/*
 * Sets up and tears down the process-wide store and context around a running hub, and plays the
 * login side of the conversation. When the configuration module asks for a login, the lambda in
 * the constructor calls LogIn, which dials the device from its stored record and writes the handle
 * and status back. Tests share that record through Store() and may call LogIn and LogOut
 * themselves. The folder, the context and the loaded store must exist before Start, and Stop must
 * come before their release.
 */
#include "ConfigureHubFixture.h"

#include "CConfigureMdl.h"
#include "CGlobalContext.h"
#include "CNetSdkApi.h"
#include "CSdkManager.h"
#include "DeviceRef.h"
#include "FixedText.h"

namespace {

constexpr int kLoggedIn = 2;

} // namespace

ConfigureHubFixture::ConfigureHubFixture(CSdkManager* sdkManager, int searchWorkers, int searchWait_ms)
    : m_pSdkManager(sdkManager)
{
    m_tree.WriteEmptyOrganisation();
    // The store is a single instance: one left from before would still hold the records of another
    // folder.
    CDataCenter::ReleaseInstance();
    CGlobalContext::CreateInstance(m_tree.ProgramFolder());
    CDataCenter::GetInstance()->LoadAll();

    Start({{MODULE_CONFIGURE,
            [=](CProcessBase* router) { return new CConfigureMdl(router, sdkManager, searchWorkers, searchWait_ms); }},
           {MODULE_LOGINDEVICE, [this](CProcessBase* router) {
                auto* module = new RecordingModule(MODULE_LOGINDEVICE, router);
                module->onRequest = [this](RecordingModule& self, const Inner_Msg_Envelope_t& request) {
                    if (request.nMsgId != MSG_LOGIN_DEVICE)
                        return -1;
                    ++m_loginRequests;
                    Inner_Msg_Envelope_t answer{};
                    // A handle other than 0 is answered with 0, and handle 0 with -2.
                    CProcessBase::MakeResponse(request, answer, LogIn(request.nParam[6]) != 0 ? 0 : -2);
                    self.SendMsg(answer);
                    return 0;
                };
                return module;
            }}});
}

ConfigureHubFixture::~ConfigureHubFixture()
{
    // The modules go before the store and the context they use.
    Stop();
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
    // An unknown device or a missing SDK returns 0, just like a refused login.
    CNetSdkApi* sdk = device ? m_pSdkManager->GetNetSdk(device->DevFac) : nullptr;
    if (!sdk)
        return 0;
    DEVLOGININFO reply{};
    int error = 0;
    const int handle =
        sdk->Brav_LoginDevice(device->Adress, device->Port, device->UserName, device->PassWord, &reply, &error, 0);
    if (handle != 0) {
        device->LoginHandle = handle;
        Store()->SetDeviceStatus(deviceId, kLoggedIn);
    }
    return handle;
}

void ConfigureHubFixture::LogOut(int deviceId)
{
    DeviceRef device(Store()->GetDevice(deviceId));
    // A second logout does nothing, so cleanup can call this for devices that never logged in.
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
