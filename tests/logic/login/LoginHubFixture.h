#pragma once

#include "CDataCenter.h"
#include "FixtureTree.h"
#include "HubTestClient.h"
#include "TestLoginClock.h"

#include <memory>
#include <vector>

class CLoginDeviceMdl;
class CSdkManager;

// One test's installation: a fresh organisation folder with the context and the store on it,
// and the hub with the device-login module on the given SDK manager and a test clock. What the
// module sends to the user interface is collected.
class LoginHubFixture : public HubTestClient
{
public:
    enum class ModuleClock { Test, Wall };

    // Workers named in parked pause until the module stops. With the wall clock the module runs
    // at its real pace and the test clock sees nothing. The store loads the data file given, or
    // one holding only the root organisation.
    explicit LoginHubFixture(CSdkManager* sdkManager, std::vector<LoginWorker> parked = {},
                             ModuleClock moduleClock = ModuleClock::Test, const QByteArray& dataFile = QByteArray());
    ~LoginHubFixture() override;

    CDataCenter* Store() const { return CDataCenter::GetInstance(); }
    TestLoginClock& Clock() { return *m_clock; }
    CLoginDeviceMdl* Module() const { return m_module; }
    const FixtureTree& Tree() const { return m_tree; }

    // A device record on 127.0.0.1 at the port, in the root organisation, factory 0.
    static DEVICEINFO DirectDevice(int port, const char* password = "good");
    // Adds it to the store; its new id, or 0 when refused.
    int AddDevice(DEVICEINFO device);
    // A copy of the stored device record; an empty record when the store has no such device.
    DEVICEINFO Record(int deviceId) const;

    using HubTestClient::Notify;
    using HubTestClient::Request;
    // Posts a request for the device as the user interface does and waits for its answer:
    // nResult, or kNoAnswer when none came.
    int Request(int msgId, int deviceId);
    void Notify(int msgId, int deviceId, int param7 = 0, int param1 = 0);
    // Returns once every message posted before has been handled by the module: a request for
    // an unknown device travels behind them and is answered at once.
    bool Settle();

    // Posts a notification as the user interface does and waits for the next notification of
    // answerId; a zero message when none came.
    Inner_Msg_t Ask(const Inner_Msg_t& notify, int answerId);

private:
    FixtureTree m_tree;
    std::shared_ptr<TestLoginClock> m_clock;
    CLoginDeviceMdl* m_module = nullptr;
};
