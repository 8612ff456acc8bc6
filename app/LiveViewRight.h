#pragma once

#include <QMap>
#include <QString>

// Whether a rights map (key -> decimal mask) grants live viewing of the key: the administrator's
// entry grants everything, otherwise bit 0 of the key's mask; a missing key or a text that is
// no 32-bit number grants nothing.
inline bool GrantsLiveView(const QMap<QString, QString>& rights, const QString& key)
{
    if (rights.value(QStringLiteral("admin")) == QLatin1String("admin"))
        return true;
    const auto it = rights.constFind(key);
    if (it == rights.constEnd())
        return false;
    bool number = false;
    const int mask = it.value().toInt(&number);
    return number && (mask & 1) != 0;
}
