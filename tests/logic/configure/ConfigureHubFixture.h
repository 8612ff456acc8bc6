#pragma once

#include "CDataCenter.h"
#include "FixtureTree.h"
#include "HubTestClient.h"
#include "TestModules.h"

#include <atomic>

class CSdkManager;

// One test's installation: a fresh organisation folder with the context and the store on it,
// and the hub with the configuration module on the given SDK manager. The device-login module
// is played by a module that logs a device in straight through its network SDK and answers
// 202 as the real one does. What reaches the user interface is collected.
class ConfigureHubFixture : public HubTestClient
{
public:
    // The module's search pool and search wait as the program has them, unless given.
    explicit ConfigureHubFixture(CSdkManager* sdkManager, int searchWorkers = 10, int searchWait_ms = 5000);
    ~ConfigureHubFixture() override;

    CDataCenter* Store() const { return CDataCenter::GetInstance(); }

    // A device record on 127.0.0.1 at the port, factory 0, added to the store; its id.
    int AddDevice(int port, int totalChannels = 4, const char* password = "good");
    // Logs the device in through its network SDK, as the login module would; the handle.
    int LogIn(int deviceId);
    void LogOut(int deviceId);
    // Logins the stand-in login module made.
    int LoginRequests() const { return m_loginRequests; }

    static Inner_Msg_t Message(int msgId, int kind, int deviceId, int channel = 0);

private:
    FixtureTree m_tree;
    CSdkManager* m_pSdkManager = nullptr;
    std::atomic<int> m_loginRequests{0};
};
