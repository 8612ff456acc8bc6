#pragma once

#include <QString>

class CGlobalContext;

// What an operator did to a device, for the operation log.
enum class DeviceOperation { Add, Edit, Delete };

// The translated prefix that names how the device is reached: an address ("…,Ip:") for the IP
// and domain kinds, a serial for kind 2 and a cloud id for every other kind, so every entry
// names its device.
QString DeviceLogPrefix(DeviceOperation operation, int bIp);

// Queues an operation-log entry with the text (cut to 255 bytes of UTF-8 at a character) and
// the current time for the main window's pump. Any thread.
void PushDeviceLog(CGlobalContext* context, const QString& text);
