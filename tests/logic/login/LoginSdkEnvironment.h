#pragma once

#include "DeviceSimProcess.h"

#include <QByteArray>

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

    // Starts the simulator with the configuration and loads the SDKs; false when either fails.
    bool Start(const QByteArray& simConfig);

    DeviceSimProcess& Sim() { return m_sim; }
    CSdkManager* Manager() { return m_manager.get(); }
    int DevicePort(int simDevice) const { return m_sim.DevicePort(simDevice); }
    // One simulator command; its answer ("OK ..." on success).
    QString Control(const QString& command) const { return m_sim.Control(command); }

private:
    DeviceSimProcess m_sim;
    std::unique_ptr<CSdkManager> m_manager;
};
