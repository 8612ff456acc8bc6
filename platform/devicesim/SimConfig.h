#pragma once

#include "SimCloudConfig.h"
#include "SimConfigPreset.h"
#include "SimRecordingPlan.h"

#include <QDateTime>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

// One simulated device as its config entry describes it.
struct SimDeviceConfig
{
    int id = 0;
    QString name;
    int port = 0;                                  // 0: any free loopback port
    QString address = QStringLiteral("127.0.0.1"); // where it listens: any 127.0.0.0/8 address
    QString user = QStringLiteral("admin");
    QString password;
    int device_class = 0; // 0 DVR, 1 NVR, 2 IPC, 3 HVR, 4 IVR, 5 MVR; others a kind the client lacks
    int analog_channels = 4;
    int digital_channels = 0;
    int alarm_inputs = 4;
    int alarm_outputs = 1;
    int talk_channels = 1;
    QString model = QStringLiteral("NY-DVR");
    QString firmware = QStringLiteral("V1.0.0");
    QString p2p_id; // identifier under which the directory maps the device; empty: none
    bool p2p_enabled = true;
    QSize main_stream{704, 576};
    QSize sub_stream{352, 288};
    bool audio = false;
    bool h265 = false; // video in H.265 instead of H.264
    bool talk_echo = true;
    QDateTime build_time{QDate(2019, 6, 1), QTime(12, 0)}; // local time; picks configuration layouts
    int clock_offset_s = 0;                                // the device clock runs this far from the computer's
    QString server_firmware;                               // what the upgrade server offers the device; empty: nothing
    bool lan_search = true;                                // answers LAN searches
    bool has_recordings = false;
    SimRecordingPlan recordings;
    QList<SimConfigPreset> presets;
    QStringList read_only_items; // configuration items whose writes the device refuses

    int Channels() const { return analog_channels + digital_channels; }
    QSize StreamSize(int stream) const { return stream == 0 ? main_stream : sub_stream; }
};

// The simulator's configuration file (JSON; see platform/netsdk/README.md).
struct SimConfig
{
    int control_port = 0;
    bool has_directory = false;
    int directory_port = 0;
    QString directory_user; // empty: the directory takes any login
    QString directory_password;
    bool has_lan_search = false;
    int lan_search_port = 0;
    bool has_cloud = false;
    SimCloudConfig cloud;
    QList<SimDeviceConfig> devices;

    static constexpr int kMaxChannels = 64;

    static bool Load(const QString& path, SimConfig* config, QString* error);
    static bool Parse(const QByteArray& json, SimConfig* config, QString* error);
};
