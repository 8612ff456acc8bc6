// Firmware upgrades of a simulated device, from a file the client sends or from the upgrade
// server.

#include "NetSdkModule.h"
#include "SimDevice.h"
#include "SimDeviceRecords.h"

namespace {

// Inclusive limit on the size a client may announce when it opens an upgrade.
constexpr qint64 kMaxFirmware_bytes = 64 * 1024 * 1024;
// Installing takes a few frame periods, reported in steps.
constexpr int kInstallStep_percent = 20;
// The progress must hit this value exactly to finish, so it has to be a multiple of the step. A
// step of 30 would go from 90 to 120 and never report completion.
constexpr int kInstalled = 100;
constexpr int kStateRunning = 0;
constexpr int kStateDone = 1;

} // namespace

QString SimDevice::UpgradeReport() const
{
    return QStringLiteral("upgrades=%1 bytes=%2 firmware=%3")
        .arg(m_upgrades_done)
        .arg(m_upgrade_bytes)
        .arg(m_config.firmware);
}

// Registers an upgrade under its connection. A size above 0 announces a file the client will send,
// while 0 asks for the server's firmware and is refused when none is configured. A missing size
// reads as -1 and is refused too.
void SimDevice::HandleUpgradeOpen(SimConnection* connection, const SimMessage& message)
{
    const SimFields fields = SimFields::Parse(message.body);
    if (!IsLiveSession(fields.Text("session"))) {
        connection->Answer(message, NY_SIM_ERR_NOT_LOGGED_IN);
        return;
    }
    const qint64 size = fields.Number("size", -1);
    if (size < 0 || size > kMaxFirmware_bytes || (size == 0 && m_config.server_firmware.isEmpty())) {
        connection->Answer(message, NY_SIM_ERR_BAD_REQUEST);
        return;
    }
    connection->SetRole(SimConnection::Role::Upgrade);
    connection->SetToken(fields.Text("session"));
    SimUpgrade upgrade;
    upgrade.size = size;
    // -1 means that data is still awaited, and 0 or more that installing has begun. An upgrade
    // from the server has no data to wait for.
    upgrade.install_percent = size == 0 ? 0 : -1;
    m_upgrades.insert(connection, upgrade);
    connection->Answer(message, NY_SIM_OK);
}

void SimDevice::HandleUpgradeData(SimConnection* connection, const SimMessage& message)
{
    const auto it = m_upgrades.find(connection);
    // A refused block leaves the count unchanged. With 80 of 100 bytes received, a block of 30 is
    // refused, and one of 20 completes the file and starts the installation.
    if (it == m_upgrades.end() || it->install_percent >= 0 || it->received + qint64(message.body.size()) > it->size) {
        connection->Answer(message, NY_SIM_ERR_BAD_REQUEST);
        return;
    }
    it->received += static_cast<qint64>(message.body.size());
    if (it->received == it->size)
        it->install_percent = 0;
    connection->Answer(message, NY_SIM_OK, SimFields().Set("received", it->received));
}

// Reports one step per call: 0, 20, 40, 60, 80 and 100, the last with the done state. The value
// then becomes 120, so further calls send nothing and the upgrade is counted once.
void SimDevice::SendInstallProgress(SimConnection* connection, SimUpgrade& upgrade)
{
    if (upgrade.install_percent < 0 || upgrade.install_percent > kInstalled)
        return;
    const int percent = upgrade.install_percent;
    const bool done = percent == kInstalled;
    connection->SendEvent(NY_SIM_UPGRADE_PROGRESS,
                          SimFields().Set("percent", percent).Set("state", done ? kStateDone : kStateRunning).Format());
    upgrade.install_percent = percent + kInstallStep_percent;
    if (!done)
        return;
    ++m_upgrades_done;
    m_upgrade_bytes += upgrade.received;
    if (upgrade.size == 0) {
        // The device now runs what the server offered, and the server has nothing newer.
        m_config.firmware = m_config.server_firmware;
        m_config.server_firmware.clear();
        // The information record contains the firmware text, so it is built again after the
        // configuration has changed.
        m_items.SetDefault(QString::number(NETSDK_ITEM_DEVICE_INFO), -1, SimDeviceRecords::DeviceInfo(m_config));
    }
}
