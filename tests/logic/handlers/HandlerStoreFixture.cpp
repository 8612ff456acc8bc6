/*
 * Puts the process-wide context and store on the fixture's own folder, and drops both at the end.
 * The context is created before the store loads and released after it, so only one fixture can
 * live at a time.
 */
#include "HandlerStoreFixture.h"

#include "FixedText.h"

HandlerStoreFixture::HandlerStoreFixture()
{
    m_tree.WriteEmptyOrganisation();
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
    // Static, so ports keep counting across fixtures: the first device gets 30001.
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
