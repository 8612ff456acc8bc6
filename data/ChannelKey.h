#pragma once

#include <QString>

// Per-channel collections are keyed "<device id>:<channel>" in decimal.
inline QString MakeChannelKey(int deviceId, int channel)
{
    return QStringLiteral("%1:%2").arg(deviceId).arg(channel);
}

// True when the key's device part (the text before its colon) is the device id, so device 1
// owns "1:0" but not "12:0".
inline bool IsKeyOfDevice(const QString& key, int deviceId)
{
    const int colon = key.indexOf(QLatin1Char(':'));
    return colon > 0 && QStringView(key).left(colon) == QString::number(deviceId);
}
