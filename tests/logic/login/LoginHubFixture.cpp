/*
 * Sets up a login module on a fresh folder for one test and gives short ways to talk to it. The
 * constructor writes the files, loads the store from them, and only then starts the hub with the
 * module. Requests and notifications go through the hub client; the destructor takes everything
 * down in reverse order.
 */
#include "LoginHubFixture.h"

#include "CGlobalContext.h"
#include "CLoginDeviceMdl.h"
#include "DeviceRef.h"
#include "FixedText.h"

#include <QByteArray>

namespace {

constexpr int kUnknownDevice = 999999;

const QByteArray kDataFile = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"1\"/>\n<OrgInfo>\n"
                             "<Org ID=\"0\" OrgID=\"0\" OrgName=\"Root\" OrgType=\"0\"></Org>\n</OrgInfo>\n"
                             "<DeviceInfo>\n</DeviceInfo>\n";

} // namespace

LoginHubFixture::LoginHubFixture(CSdkManager* sdkManager, std::vector<LoginWorker> parked, ModuleClock moduleClock,
                                 const QByteArray& dataFile)
    : m_clock(std::make_shared<TestLoginClock>())
{
    m_tree.WriteConfig("[System]\nLanguage=English\n");
    m_tree.WriteFile(QStringLiteral("Organization/data.xml"), dataFile.isEmpty() ? kDataFile : dataFile);
    // Drops a store left by an earlier test before the context is made for the new folder.
    CDataCenter::ReleaseInstance();
    CGlobalContext::CreateInstance(m_tree.ProgramFolder());
    CDataCenter::GetInstance()->LoadAll();
    // Parking comes before Start, so that a worker can't run past its first pause.
    for (LoginWorker worker : parked)
        m_clock->Park(worker);

    std::shared_ptr<CLoginClock> clock = m_clock;
    // The parked list needs the test clock: on the wall clock m_clock sees no pauses for the wait
    // below to count.
    if (moduleClock == ModuleClock::Wall)
        clock = std::make_shared<CLoginClock>();
    Start({{MODULE_LOGINDEVICE, [this, sdkManager, clock](CProcessBase* router) {
                m_module = new CLoginDeviceMdl(router, sdkManager, clock);
                return m_module;
            }}});
    // A parked worker takes one pass as it starts; the test begins once it is parked.
    for (LoginWorker worker : parked)
        m_clock->WaitForPauses(worker, 1);
}

LoginHubFixture::~LoginHubFixture()
{
    // The module goes before the store and the context it uses.
    Stop();
    // The store goes before the context, the reverse of their creation.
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
    // The store gets the address of this by-value copy, so the caller's record stays as it was.
    const int id = Store()->AddDevice(&device);
    return id > 0 ? id : 0;
}

DEVICEINFO LoginHubFixture::Record(int deviceId) const
{
    const DeviceRef device(Store()->GetDevice(deviceId));
    return device ? DEVICEINFO(*device) : DEVICEINFO();
}

int LoginHubFixture::Request(int msgId, int deviceId)
{
    Inner_Msg_t request{};
    request.nMsgId = msgId;
    request.nParam[6] = deviceId;
    return Request(request).nResult;
}

void LoginHubFixture::Notify(int msgId, int deviceId, int param7, int param1)
{
    Inner_Msg_t notify{};
    notify.nMsgId = msgId;
    notify.nParam[6] = deviceId;
    notify.nParam[7] = param7;
    notify.nParam[1] = param1;
    Notify(notify);
}

bool LoginHubFixture::Settle()
{
    // Only the result -1 counts as settled; any other result gives false.
    return Request(MSG_LOGIN_DEVICE, kUnknownDevice) == -1;
}

Inner_Msg_t LoginHubFixture::Ask(const Inner_Msg_t& notify, int answerId)
{
    // Counted before posting, so that earlier answers don't end the wait: with two already
    // collected, it waits for a third.
    const size_t before = Notifications(answerId).size();
    PostFromGui(notify);
    if (!WaitForNotifications(answerId, 0, before + 1))
        return Inner_Msg_t{};
    return Notifications(answerId).back();
}
