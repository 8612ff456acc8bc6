#include "HandlerStoreFixture.h"

#include "FixedText.h"

namespace {

const QByteArray kDataFile = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"1\"/>\n<OrgInfo>\n"
                             "<Org ID=\"0\" OrgID=\"0\" OrgName=\"Root\" OrgType=\"0\"></Org>\n</OrgInfo>\n"
                             "<DeviceInfo>\n</DeviceInfo>\n";

} // namespace

HandlerStoreFixture::HandlerStoreFixture()
{
    m_tree.WriteConfig("[System]\nLanguage=English\n");
    m_tree.WriteFile(QStringLiteral("Organization/data.xml"), kDataFile);
    CDataCenter::ReleaseInstance();
    CGlobalContext::CreateInstance(m_tree.ProgramFolder());
    CDataCenter::GetInstance()->LoadAll();
}

HandlerStoreFixture::~HandlerStoreFixture()
{
    CDataCenter::ReleaseInstance();
    CGlobalContext::ReleaseInstance();
}

int HandlerStoreFixture::AddDevice(int devType)
{
    static int port = 30000;
    DEVICEINFO device;
    CopyFixedText(device.DevName, "device");
    CopyFixedText(device.Adress, "127.0.0.1");
    device.Port = ++port;
    device.DevType = devType;
    const int id = Store()->AddDevice(&device);
    return id > 0 ? id : 0;
}

std::vector<Inner_Msg_t> HandlerStoreFixture::TakeGuiMessages() const
{
    std::vector<Inner_Msg_t> messages;
    Inner_Msg_t message{};
    while (Context()->PopGuiMsg(message) == 0)
        messages.push_back(message);
    return messages;
}
