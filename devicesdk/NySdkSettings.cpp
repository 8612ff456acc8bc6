/*
 * Locates the settings file and reads it into a settings object. Load takes the path from FilePath
 * and falls back to the defaults when there is no path or no file.
 */
#include "NySdkSettings.h"

#include <QFileInfo>
#include <QSettings>
#include <dlfcn.h>

QString NySdkSettings::FilePath()
{
    const QByteArray named = qgetenv("NYSDK_SETTINGS");
    // An empty variable counts as unset.
    if (!named.isEmpty())
        return QString::fromLocal8Bit(named);
    Dl_info library{};
    // The function's own address lies in the module holding this code, so dladdr names that module
    // and not the program that loaded it.
    if (dladdr(reinterpret_cast<void*>(&NySdkSettings::FilePath), &library) == 0 || !library.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(library.dli_fname)).absolutePath() + QStringLiteral("/NySDK.ini");
}

NySdkSettings NySdkSettings::Load()
{
    NySdkSettings settings;
    const QString path = FilePath();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return settings;
    QSettings file(path, QSettings::IniFormat);
    settings.cloud_host = file.value(QStringLiteral("Cloud/Host")).toString().toUtf8();
    settings.client_key = file.value(QStringLiteral("Cloud/ClientKey")).toString().toUtf8();
    settings.client_id = file.value(QStringLiteral("Cloud/ClientId")).toString().toUtf8();
    bool isNumber = false;
    const int port = file.value(QStringLiteral("PortServer/Port")).toInt(&isNumber);
    // Zero, 70000 or a text leaves the default port in force; 1 to 65535 is accepted.
    if (isNumber && port > 0 && port <= 0xFFFF)
        settings.port_server_port = static_cast<unsigned short>(port);
    return settings;
}
