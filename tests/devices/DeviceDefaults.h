#pragma once

#include "CGlobalContext.h"
#include "CIniFile.h"

#include <QString>

// Sets the device defaults as an operator does, in Config.ini [Device], and reads them in as the
// client's next start does.
inline void SetDeviceDefaults(CGlobalContext& context, bool autoFill, const QString& port, const QString& user,
                              const QString& password)
{
    CIniFile config(context.ConfigFilePath());
    const QString device = QStringLiteral("Device");
    config.SetValue(device, QStringLiteral("AutoFill"), autoFill ? QStringLiteral("true") : QStringLiteral("false"));
    config.SetValue(device, QStringLiteral("Port"), port);
    config.SetValue(device, QStringLiteral("UserName"), user);
    config.SetValue(device, QStringLiteral("PassWord"), password);
    config.Sync();
    context.LoadConfig();
}
