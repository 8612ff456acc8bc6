#pragma once

#include "DeviceSimProcess.h"
#include "NySdkLibrary.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>

// What the tests of NySDK share: a running simulator with the devices below, and NySDK loaded
// and initialised against it, its P2P port server being the simulator's directory.
//   1 DVR, 4 channels, P2P id ZQ-DVR-1, audio     2 NVR, 16 digital channels
//   3 IPC whose model holds "KQ"                   4 DVR reporting 255 alarm inputs, id ZQ-DVR-4
//   5 DVR that refuses P2P, id ZQ-NOP2P-5          6 device reporting no channels
//   7 DVR with 40 channels
class NySdkTestRig
{
public:
    static constexpr int kLinkTimeout_ms = 900;
    // For tests that never lose a link: the device library's own default. A loaded machine can
    // leave the simulator silent for longer than kLinkTimeout_ms, and a login lost that way
    // fails every later call of the test.
    static constexpr int kSteadyLinkTimeout_ms = 6000;
    static constexpr int kMainWidth = 352;
    static constexpr int kMainHeight = 288;
    static constexpr int kSubWidth = 176;
    static constexpr int kSubHeight = 144;

    static QByteArray Config()
    {
        return R"({
          "control_port": 0,
          "directory": {"port": 0, "user": "p2p", "password": "p2p-secret"},
          "devices": [
            {"id": 1, "port": 0, "password": "good", "analog_channels": 4, "alarm_inputs": 4,
             "model": "NY-DVR0404", "p2p_id": "ZQ-DVR-1", "audio": true,
             "main_stream": "352x288", "sub_stream": "176x144"},
            {"id": 2, "port": 0, "password": "good", "class": 1, "analog_channels": 0,
             "digital_channels": 16, "model": "NY-NVR16"},
            {"id": 3, "port": 0, "password": "good", "class": 2, "analog_channels": 1, "model": "IPC-KQ100"},
            {"id": 4, "port": 0, "password": "good", "analog_channels": 4, "alarm_inputs": 255,
             "p2p_id": "ZQ-DVR-4"},
            {"id": 5, "port": 0, "password": "good", "p2p_id": "ZQ-NOP2P-5", "p2p_enabled": false},
            {"id": 6, "port": 0, "password": "good", "analog_channels": 0, "digital_channels": 0},
            {"id": 7, "port": 0, "password": "good", "analog_channels": 40}
          ]})";
    }

    // The maker's cloud the tests register with; NySDK reads it from its settings file.
    static constexpr char kClientId[] = "1234567890";
    static constexpr char kClientKey[] = "0123456789abcdef";

    // Starts the simulator (with the devices above, or another configuration), points the
    // stand-ins at it and initialises NySDK; a login counts as lost after link_timeout_ms of
    // silence.
    bool Start(const QByteArray& config = Config(), int sdk_index = 0, int link_timeout_ms = kLinkTimeout_ms)
    {
        if (!sim.Start(config) || !WriteSettings(kClientKey))
            return false;
        // Read once by the device library when it first runs: set before anything is loaded.
        qputenv("NY_NETSDK_LINK_TIMEOUT_MS", QByteArray::number(link_timeout_ms));
        qputenv("NY_NETSDK_DIRECTORY", "127.0.0.1:" + QByteArray::number(sim.DirectoryPort()));
        if (sim.LanSearchPort())
            qputenv("NY_NETSDK_LAN_SEARCH", "127.0.0.1:" + QByteArray::number(sim.LanSearchPort()));
        if (sim.CloudPort())
            qputenv("NY_NPC_HTTP_PORT", QByteArray::number(sim.CloudPort()));
        if (!sdk.Load(DeviceSimProcess::BinFolder()) || !sdk.Brav_InitSDK(sdk_index))
            return false;
        sdk.BRAV_InitP2PServerAddress("127.0.0.1", sim.DirectoryPort(), "p2p", "p2p-secret", 3);
        return true;
    }

    int Login(int device_id, DEVLOGININFO* info = nullptr, int* error = nullptr)
    {
        DEVLOGININFO local{};
        int local_error = 32;
        return sdk.Brav_LoginDevice("127.0.0.1", sim.DevicePort(device_id), "admin", "good", info ? info : &local,
                                    error ? error : &local_error, 0);
    }

    // NySDK's settings file with the cloud client's key and the port server's port (0: the
    // simulator's directory); an adapter created later reads it.
    bool WriteSettings(const QByteArray& client_key, quint16 port_server = 0)
    {
        QFile file(m_settings.filePath(QStringLiteral("NySDK.ini")));
        if (!m_settings.isValid() || !file.open(QIODevice::WriteOnly))
            return false;
        file.write("[Cloud]\nHost=127.0.0.1\nClientKey=" + client_key + "\nClientId=" + kClientId + "\n");
        file.write("[PortServer]\nPort=" + QByteArray::number(port_server ? port_server : sim.DirectoryPort()) + "\n");
        // Qt keeps a settings file read once and reads it again only when its size or time has
        // changed; rewritten at the same size within one tick of the file clock, it would be
        // read as it was.
        m_writes_s += 1;
        file.flush();
        file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(m_writes_s), QFileDevice::FileModificationTime);
        qputenv("NYSDK_SETTINGS", file.fileName().toLocal8Bit());
        return true;
    }

    DeviceSimProcess sim;
    NySdkLibrary sdk;

private:
    QTemporaryDir m_settings;
    int m_writes_s = 0;
};

// Collects what NySDK's callbacks deliver, from whatever thread they run on.
template <typename Item>
class Collected
{
public:
    void Add(const Item& item)
    {
        QMutexLocker lock(&m_mutex);
        m_items.append(item);
    }
    QList<Item> Items() const
    {
        QMutexLocker lock(&m_mutex);
        return m_items;
    }
    int Count() const
    {
        QMutexLocker lock(&m_mutex);
        return static_cast<int>(m_items.size());
    }
    void Clear()
    {
        QMutexLocker lock(&m_mutex);
        m_items.clear();
    }

private:
    mutable QMutex m_mutex;
    QList<Item> m_items;
};
