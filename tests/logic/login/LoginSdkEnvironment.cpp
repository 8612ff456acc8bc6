#include "LoginSdkEnvironment.h"

#include "CSdkManager.h"

namespace {
// Silence after which NySDK reports a lost link: short, so a stopped device is noticed quickly.
constexpr int kLinkTimeout_ms = 900;
} // namespace

LoginSdkEnvironment::LoginSdkEnvironment() = default;

LoginSdkEnvironment::~LoginSdkEnvironment()
{
    if (m_manager)
        m_manager->UnInitAtProcessEnd();
    m_sim.Stop();
}

bool LoginSdkEnvironment::Start(const QByteArray& simConfig)
{
    if (!m_sim.Start(simConfig))
        return false;
    // Read once by the device library when it first runs: set before anything is loaded.
    qputenv("NY_NETSDK_LINK_TIMEOUT_MS", QByteArray::number(kLinkTimeout_ms));
    const QString programFolder = DeviceSimProcess::BinFolder();
    m_manager = std::make_unique<CSdkManager>([programFolder] { return programFolder; });
    m_manager->Init();
    return m_manager->GetNetSdk(0) != nullptr;
}
