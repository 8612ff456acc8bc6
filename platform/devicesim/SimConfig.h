#pragma once

#include <QList>
#include <QSize>
#include <QString>

// One simulated device as its config entry describes it.
struct SimDeviceConfig
{
    int id = 0;
    QString name;
    int port = 0;  // 0: any free loopback port
    QString user = QStringLiteral("admin");
    QString password;
    int device_class = 0;  // 0 DVR, 1 NVR, 2 IPC, 3 HVR
    int analog_channels = 4;
    int digital_channels = 0;
    int alarm_inputs = 4;
    int alarm_outputs = 1;
    int talk_channels = 1;
    QString model = QStringLiteral("NY-DVR");
    QString firmware = QStringLiteral("V1.0.0");
    QString p2p_id;  // identifier under which the directory maps the device; empty: none
    bool p2p_enabled = true;
    QSize main_stream{704, 576};
    QSize sub_stream{352, 288};
    bool audio = false;
    bool talk_echo = true;

    int Channels() const { return analog_channels + digital_channels; }
    QSize StreamSize(int stream) const { return stream == 0 ? main_stream : sub_stream; }
};

// The simulator's configuration file (JSON; see platform/netsdk/README.md).
struct SimConfig
{
    int control_port = 0;
    bool has_directory = false;
    int directory_port = 0;
    QString directory_user;  // empty: the directory takes any login
    QString directory_password;
    QList<SimDeviceConfig> devices;

    static constexpr int kMaxChannels = 64;

    static bool Load(const QString& path, SimConfig* config, QString* error);
    static bool Parse(const QByteArray& json, SimConfig* config, QString* error);
};
