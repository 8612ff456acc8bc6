#pragma once

#include "CLogicMdl.h"

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// The logic hub with the modules a test installs, driven as the user interface drives it:
// requests numbered here, everything the hub hands the user interface collected in arrival
// order. Made and used on the test's (GUI) thread; the hub's thread only adds to the collection.
class HubTestClient
{
public:
    static constexpr int kNoAnswer = 0x7fffffff;
    static constexpr int kWaitLimit_ms = 20000;

    using Factories = std::vector<std::pair<int, CLogicMdl::ModuleFactory>>;

    // Starts at once with the factories; without them, Start comes later (a fixture that first
    // prepares the organisation folder the modules read).
    HubTestClient() = default;
    explicit HubTestClient(Factories factories);
    virtual ~HubTestClient();
    HubTestClient(const HubTestClient&) = delete;
    HubTestClient& operator=(const HubTestClient&) = delete;

    // Installs the factories (module id, factory), then creates the hub, which builds them.
    void Start(Factories factories);
    // Deletes the hub with its modules, then removes the factories; the collection stays.
    void Stop();

    // Posts the message as it stands.
    void PostFromGui(const Inner_Msg_t& message);
    // Posts a request with the next sequence number; returns that number.
    int Post(Inner_Msg_t request);
    // Posts a request and waits for its answer: the answer, with nResult kNoAnswer when none came.
    Inner_Msg_t Request(Inner_Msg_t request);
    // Posts a notification.
    void Notify(Inner_Msg_t notify);
    // The answer to the request numbered seq, once it arrived; false after the wait limit.
    bool WaitForAnswer(int seq, Inner_Msg_t* answer);

    // Everything the user interface received, in arrival order.
    std::vector<Inner_Msg_t> Received() const;
    // Notifications of that id (for the device in word 6, when deviceId is not 0), in arrival order.
    std::vector<Inner_Msg_t> Notifications(int msgId, int deviceId = 0) const;
    bool WaitForNotifications(int msgId, int deviceId, size_t count);
    // Runs the GUI thread's events until satisfied; false after the wait limit.
    bool WaitUntil(const std::function<bool()>& satisfied, int limit_ms = kWaitLimit_ms);

private:
    static int OnGuiMessage(const Inner_Msg_t* message, void* user);

    std::vector<int> m_moduleIds;
    mutable std::mutex m_mutex;
    std::vector<Inner_Msg_t> m_received;
    std::unique_ptr<CLogicMdl> m_hub;
    int m_nextSeq = 1;
};
