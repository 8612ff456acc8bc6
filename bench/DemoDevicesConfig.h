#pragma once

#include <QByteArray>
#include <QString>

// The simulator's configuration for `devices` recorders "demo1", "demo2", ... of `channels`
// channels each, user "admin" with the password "demo".
inline QByteArray DemoDevicesConfig(int devices, int channels)
{
    QByteArray list;
    for (int id = 1; id <= devices; ++id) {
        if (!list.isEmpty())
            list += ",";
        list += QStringLiteral(R"({"id": %1, "name": "demo%1", "port": 0, "user": "admin", "password": "demo",)"
                               R"( "class": 0, "analog_channels": %2})")
                    .arg(id)
                    .arg(channels)
                    .toUtf8();
    }
    return R"({"control_port": 0, "devices": [)" + list + "]}";
}
