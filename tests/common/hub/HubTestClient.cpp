/*
 * Drives the hub from the test's thread and collects what it sends back. Posted messages go to the
 * hub, whose replies and notifications reach OnGuiMessage and are appended to m_received under the
 * mutex. The waiting methods search that collection again and again while GUI events run. Start
 * must come before the first post.
 */
#include "HubTestClient.h"

#include <QTest>

HubTestClient::HubTestClient(Factories factories)
{
    Start(std::move(factories));
}

HubTestClient::~HubTestClient()
{
    Stop();
}

void HubTestClient::Start(Factories factories)
{
    for (auto& [moduleId, factory] : factories) {
        m_moduleIds.push_back(moduleId);
        CLogicMdl::SetModuleFactory(moduleId, std::move(factory));
    }
    m_hub = std::make_unique<CLogicMdl>();
    m_hub->SetGuiCallback(&HubTestClient::OnGuiMessage, this);
}

void HubTestClient::Stop()
{
    // The factories are registered with the class, not with this hub, so they are taken out again
    // before another client starts. A second Stop finds nothing left to do.
    m_hub.reset();
    for (int moduleId : m_moduleIds)
        CLogicMdl::SetModuleFactory(moduleId, {});
    m_moduleIds.clear();
}

int HubTestClient::OnGuiMessage(const Inner_Msg_t* message, void* user)
{
    auto* const client = static_cast<HubTestClient*>(user);
    std::lock_guard<std::mutex> lock(client->m_mutex);
    client->m_received.push_back(*message);
    return 0;
}

void HubTestClient::PostFromGui(const Inner_Msg_t& message)
{
    m_hub->PostFromGui(message);
}

int HubTestClient::Post(Inner_Msg_t request)
{
    request.nMsgType = INNER_MSG_REQUEST;
    request.nSeq = m_nextSeq++;
    PostFromGui(request);
    return request.nSeq;
}

Inner_Msg_t HubTestClient::Request(Inner_Msg_t request)
{
    Inner_Msg_t answer{};
    // An answer that arrives before the wait begins is not lost, because the wait searches the
    // whole collection.
    if (!WaitForAnswer(Post(request), &answer))
        answer.nResult = kNoAnswer;
    return answer;
}

void HubTestClient::Notify(Inner_Msg_t notify)
{
    notify.nMsgType = INNER_MSG_NOTIFY;
    PostFromGui(notify);
}

bool HubTestClient::WaitForAnswer(int seq, Inner_Msg_t* answer)
{
    return WaitUntil([&] {
        for (const Inner_Msg_t& message : Received()) {
            if (message.nMsgType == INNER_MSG_RESPONSE && message.nSeq == seq) {
                *answer = message;
                return true;
            }
        }
        return false;
    });
}

std::vector<Inner_Msg_t> HubTestClient::Received() const
{
    // Returns a copy, so callers can walk through it without holding up the hub's thread.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

std::vector<Inner_Msg_t> HubTestClient::Notifications(int msgId, int deviceId) const
{
    std::vector<Inner_Msg_t> found;
    for (const Inner_Msg_t& message : Received()) {
        if (message.nMsgType == INNER_MSG_NOTIFY && message.nMsgId == msgId &&
            (deviceId == 0 || message.nParam[6] == deviceId))
            found.push_back(message);
    }
    return found;
}

bool HubTestClient::WaitForNotifications(int msgId, int deviceId, size_t count)
{
    // Counts from the start of the collection: when two such notifications are already there,
    // waiting for one more takes a count of 3.
    return WaitUntil([&] { return Notifications(msgId, deviceId).size() >= count; });
}

bool HubTestClient::WaitUntil(const std::function<bool()>& satisfied, int limit_ms)
{
    // The GUI thread's events run meanwhile: modules reach the main window through them.
    return QTest::qWaitFor(satisfied, limit_ms);
}
