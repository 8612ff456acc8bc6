#pragma once

#include "SimConfig.h"

#include <QByteArray>
#include <QDateTime>

// The records a device builds from its configuration, in the device library's layouts
// (NetSdkModule.h): what a device reports before anything was written to it.
namespace SimDeviceRecords {

// Device information (item 17), also what a login reports.
QByteArray DeviceInfo(const SimDeviceConfig& config);
// The network record (item 20): 127.0.0.1, the device's port and its MAC text.
QByteArray Network(const SimDeviceConfig& config, quint16 port);
// Channel names (item 31): 64 slots of 64 bytes, "CH01" ... for the device's channels.
QByteArray ChannelNames(const SimDeviceConfig& config);
// A time as the library's long time record, in local time.
QByteArray LongTime(const QDateTime& time);
// The local time a long time record holds; invalid for a record that names no time.
QDateTime FromLongTime(const QByteArray& record);
// The MAC text a device reports: 00:4e:59 followed by its id.
QString MacText(int device_id);

} // namespace SimDeviceRecords
