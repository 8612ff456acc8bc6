#include "LoginSdkEnvironment.h"

#include "CSdkManager.h"

#include <QFile>

namespace {
// Silence after which NySDK reports a lost link: short, so a stopped device is noticed within
// seconds, yet long enough that a simulator serving many streams on a loaded machine, late to
// answer a keep-alive, is not taken for a hung device (at 900 ms it was, about once in a dozen runs).
constexpr int kLinkTimeout_ms = 3000;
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
    if (m_sim.LanSearchPort())
        qputenv("NY_NETSDK_LAN_SEARCH", "127.0.0.1:" + QByteArray::number(m_sim.LanSearchPort()));
    if (m_sim.DirectoryPort())
        qputenv("NY_NETSDK_DIRECTORY", "127.0.0.1:" + QByteArray::number(m_sim.DirectoryPort()));
    if (m_sim.CloudPort() && !PointSdkAtCloud())
        return false;
    const QString programFolder = DeviceSimProcess::BinFolder();
    m_manager = std::make_unique<CSdkManager>([programFolder] { return programFolder; });
    m_manager->Init();
    return m_manager->GetNetSdk(0) != nullptr;
}

bool LoginSdkEnvironment::PointSdkAtCloud()
{
    QFile settings(m_sdkSettings.filePath(QStringLiteral("NySDK.ini")));
    if (!m_sdkSettings.isValid() || !settings.open(QIODevice::WriteOnly))
        return false;
    settings.write(QByteArray("[Cloud]\nHost=127.0.0.1\nClientKey=") + kCloudClientKey +
                   "\nClientId=" + kCloudClientId + "\n");
    qputenv("NYSDK_SETTINGS", settings.fileName().toLocal8Bit());
    qputenv("NY_NPC_HTTP_PORT", QByteArray::number(m_sim.CloudPort()));
    return true;
}
