#include "CGlobalContext.h"

void CGlobalContext::InitUserChannelRights()
{
    // Cleared first, so no right of an earlier login survives into this one.
    userDeviceRights.clear();
    if (currentUser == QLatin1String("admin")) {
        userDeviceRights.insert(QStringLiteral("admin"), QStringLiteral("admin"));
        return;
    }
    for (auto entry = userChannelRights.cbegin(); entry != userChannelRights.cend(); ++entry) {
        const int colon = entry.key().indexOf(QLatin1Char(':'));
        const QString deviceKey = colon < 0 ? QString() : entry.key().left(colon);
        auto device = userDeviceRights.find(deviceKey);
        if (device == userDeviceRights.end()) {
            userDeviceRights.insert(deviceKey, entry.value());
            continue;
        }
        // Text that is not a number counts as no right.
        const qint64 common = device.value().toLongLong() & entry.value().toLongLong();
        device.value() = QString::number(common);
    }
}
