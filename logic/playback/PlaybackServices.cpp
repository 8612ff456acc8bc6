/*
 * Fills the bundle from the process-wide instances, the system clock and the desktop's opener;
 * what it does not set keeps the header's defaults, so windowAttaching stays empty and the
 * watchdog period 5000 ms.
 */
#include "PlaybackServices.h"

#include "CDecodeManager.h"
#include "CPlaybackData.h"
#include "CSdkManager.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QUrl>

PlaybackServices PlaybackServices::ProcessWide()
{
    PlaybackServices services;
    services.sdkManager = CSdkManager::GetInstance();
    services.decodeManager = CDecodeManager::GetInstance();
    services.playbackData = CPlaybackData::GetInstance();
    services.clock_s = [] { return QDateTime::currentSecsSinceEpoch(); };
    services.openPicture = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    return services;
}
