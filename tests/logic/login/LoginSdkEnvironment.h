#pragma once

#include "DeviceSimProcess.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <memory>

class CSdkManager;

// What the login tests of one process share: a device simulator and the SDK manager of the run
// tree's SDK folder, which loads NySDK through the real SDKInfo.xml. Made once per process.
class LoginSdkEnvironment
{
public:
    LoginSdkEnvironment();
    // Un-initialises NySDK, as the program's end does, and stops the simulator.
    ~LoginSdkEnvironment();

    // The maker's-cloud client a simulator configuration registers ("client_id", "client_key");
    // NySDK is given it through its settings file.
    static constexpr char kCloudClientId[] = "1234567890";
    static constexpr char kCloudClientKey[] = "0123456789abcdef";

    // Starts the simulator with the configuration and loads the SDKs; false when either fails.
    // A configured directory, LAN search responder and cloud are the ones NySDK uses.
    bool Start(const QByteArray& simConfig);

    DeviceSimProcess& Sim() { return m_sim; }
    CSdkManager* Manager() { return m_manager.get(); }
    int DevicePort(int simDevice) const { return m_sim.DevicePort(simDevice); }
    // One simulator command; its answer ("OK ..." on success).
    QString Control(const QString& command) const { return m_sim.Control(command); }

private:
    bool PointSdkAtCloud();

    DeviceSimProcess m_sim;
    QTemporaryDir m_sdkSettings;
    std::unique_ptr<CSdkManager> m_manager;
};
