#pragma once

#include "DeviceSimProcess.h"

#include <QByteArray>
#include <QString>

// The device the real program's tests run against: simulator device 1, a DVR of four channels
// whose password is "good", stored as device 1 of the installation's data.xml.
namespace ProgramSimDevice {

inline const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "name": "dvr", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 4}
  ]
})";

// data.xml holding the simulator's device at its port.
inline QByteArray DataFile(quint16 port)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"2\"/>\n<OrgInfo>\n"
           "<Org ID=\"0\" OrgID=\"0\" OrgName=\"Root\" OrgType=\"0\"></Org>\n</OrgInfo>\n<DeviceInfo>\n"
           "<Device ID=\"1\" bIp=\"0\" MAC=\"\" DevName=\"dvr\" Adress=\"127.0.0.1\" Port=\"" +
           QByteArray::number(port) +
           "\" UserName=\"admin\" PassWord=\"good\" TotalChannel=\"4\" DigitChannel=\"0\" AlarmChannel=\"4\" "
           "DevFac=\"0\" DevType=\"1\" OrgID=\"0\"/>\n</DeviceInfo>\n";
}

// A count of the simulator's answer about device 1 ("logins", "streams"); -1 when it does not answer.
inline int SessionCount(const DeviceSimProcess& sim, const QString& name)
{
    const QString answer = sim.Control(QStringLiteral("sessions 1"));
    const QString field = name + QLatin1Char('=');
    const int at = answer.indexOf(field);
    return at < 0 ? -1 : answer.mid(at + field.size()).section(QLatin1Char(' '), 0, 0).toInt();
}

// The live streams device 1 sends.
inline int Streams(const DeviceSimProcess& sim)
{
    return SessionCount(sim, QStringLiteral("streams"));
}

// The logins device 1 holds.
inline int Logins(const DeviceSimProcess& sim)
{
    return SessionCount(sim, QStringLiteral("logins"));
}

} // namespace ProgramSimDevice
