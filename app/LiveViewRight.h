#pragma once

#include <QMap>
#include <QString>

// Whether a rights map (key -> decimal mask) grants a channel right bit for the key: the
// administrator's entry grants everything, otherwise the bit of the key's mask; a missing key or
// a text that is no 32-bit number grants nothing.
inline bool GrantsChannelRight(const QMap<QString, QString>& rights, const QString& key, int rightBit)
{
    if (rights.value(QStringLiteral("admin")) == QLatin1String("admin"))
        return true;
    const auto it = rights.constFind(key);
    if (it == rights.constEnd())
        return false;
    bool number = false;
    const int mask = it.value().toInt(&number);
    return number && (mask & rightBit) != 0;
}

// Whether a rights map grants live viewing of the key: bit 0 of its mask.
inline bool GrantsLiveView(const QMap<QString, QString>& rights, const QString& key)
{
    return GrantsChannelRight(rights, key, 1);
}
