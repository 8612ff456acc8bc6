#include "LoginHubFixture.h"

#include "CGlobalContext.h"
#include "CLogicMdl.h"
#include "CLoginDeviceMdl.h"
#include "FixedText.h"

#include <QTest>

namespace {

constexpr int kUnknownDevice = 999999;
constexpr int kWaitLimit_ms = 20000;

const QByteArray kDataFile = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"1\"/>\n<OrgInfo>\n"
                             "<Org ID=\"0\" OrgID=\"0\" OrgName=\"Root\" OrgType=\"0\"></Org>\n</OrgInfo>\n"
                             "<DeviceInfo>\n</DeviceInfo>\n";

int RecordGuiMessage(const Inner_Msg_t* message, void* user)
{
    Received received;
    received.hook = Hook::Gui;
    static_cast<Inner_Msg_t&>(received.envelope) = *message;
    static_cast<MessageLog*>(user)->Add(received);
    return 0;
}

bool IsNotification(const Received& entry, int msgId, int deviceId)
{
    return entry.envelope.nMsgType == INNER_MSG_NOTIFY && entry.envelope.nMsgId == msgId
        && (deviceId == 0 || entry.envelope.nParam[6] == deviceId);
}

} // namespace

LoginHubFixture::LoginHubFixture(CSdkManager* sdkManager, std::vector<LoginWorker> parked, ModuleClock moduleClock)
    : m_clock(std::make_shared<TestLoginClock>())
{
    m_tree.WriteConfig("[System]\nLanguage=English\n");
    m_tree.WriteFile(QStringLiteral("Organization/data.xml"), kDataFile);
    CDataCenter::ReleaseInstance();
    CGlobalContext::CreateInstance(m_tree.ProgramFolder());
    CDataCenter::GetInstance()->LoadAll();
    for (LoginWorker worker : parked)
        m_clock->Park(worker);

    std::shared_ptr<CLoginClock> clock = m_clock;
    if (moduleClock == ModuleClock::Wall)
        clock = std::make_shared<CLoginClock>();
    CLogicMdl::SetModuleFactory(MODULE_LOGINDEVICE, [this, sdkManager, clock](CProcessBase* router) {
        m_module = new CLoginDeviceMdl(router, sdkManager, clock);
        return m_module;
    });
    m_hub = std::make_unique<CLogicMdl>();
    m_hub->SetGuiCallback(&RecordGuiMessage, &m_gui);
    // A parked worker takes one pass as it starts; the test begins once it is parked.
    for (LoginWorker worker : parked)
        m_clock->WaitForPauses(worker, 1);
}

LoginHubFixture::~LoginHubFixture()
{
    m_hub.reset();
    CLogicMdl::SetModuleFactory(MODULE_LOGINDEVICE, {});
    CDataCenter::ReleaseInstance();
    CGlobalContext::ReleaseInstance();
}

DEVICEINFO LoginHubFixture::DirectDevice(int port, const char* password)
{
    DEVICEINFO device;
    CopyFixedText(device.DevName, "device");
    CopyFixedText(device.Adress, "127.0.0.1");
    CopyFixedText(device.UserName, "admin");
    CopyFixedText(device.PassWord, password);
    device.Port = port;
    return device;
}

int LoginHubFixture::AddDevice(DEVICEINFO device)
{
    const int id = Store()->AddDevice(&device);
    return id > 0 ? id : 0;
}

void LoginHubFixture::PostFromGui(const Inner_Msg_t& message)
{
    m_hub->PostFromGui(message);
}

int LoginHubFixture::Request(int msgId, int deviceId)
{
    Inner_Msg_t request{};
    request.nMsgId = msgId;
    request.nMsgType = INNER_MSG_REQUEST;
    request.nSeq = m_nextSeq++;
    request.nParam[6] = deviceId;
    PostFromGui(request);
    int result = kNoAnswer;
    WaitUntil([&] {
        for (const Received& entry : m_gui.Entries()) {
            if (entry.envelope.nMsgType == INNER_MSG_RESPONSE && entry.envelope.nSeq == request.nSeq) {
                result = entry.envelope.nResult;
                return true;
            }
        }
        return false;
    });
    return result;
}

void LoginHubFixture::Notify(int msgId, int deviceId, int param7, int param1)
{
    Inner_Msg_t notify{};
    notify.nMsgId = msgId;
    notify.nMsgType = INNER_MSG_NOTIFY;
    notify.nParam[6] = deviceId;
    notify.nParam[7] = param7;
    notify.nParam[1] = param1;
    PostFromGui(notify);
}

bool LoginHubFixture::Settle()
{
    return Request(MSG_LOGIN_DEVICE, kUnknownDevice) == -1;
}

std::vector<Inner_Msg_t> LoginHubFixture::Notifications(int msgId, int deviceId) const
{
    std::vector<Inner_Msg_t> found;
    for (const Received& entry : m_gui.Entries()) {
        if (IsNotification(entry, msgId, deviceId))
            found.push_back(entry.envelope);
    }
    return found;
}

bool LoginHubFixture::WaitForNotifications(int msgId, int deviceId, size_t count)
{
    return WaitUntil([&] { return Notifications(msgId, deviceId).size() >= count; });
}

Inner_Msg_t LoginHubFixture::Ask(const Inner_Msg_t& notify, int answerId)
{
    const size_t before = Notifications(answerId).size();
    PostFromGui(notify);
    if (!WaitForNotifications(answerId, 0, before + 1))
        return Inner_Msg_t{};
    return Notifications(answerId).back();
}

bool LoginHubFixture::WaitUntil(const std::function<bool()>& satisfied)
{
    // The GUI thread's events run meanwhile: the module reaches the main window through them.
    return QTest::qWaitFor(satisfied, kWaitLimit_ms);
}
