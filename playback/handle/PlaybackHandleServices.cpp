/*
 * Gathers the process-wide objects and a wall clock in whole seconds into one set of services. The
 * pointers are borrowed from their singletons, so the set owns none of them.
 */
#include "PlaybackHandleServices.h"

#include "CDecodeManager.h"
#include "CGlobalContext.h"
#include "CPlaybackData.h"
#include "CSdkManager.h"

#include <QDateTime>

PlaybackHandleServices PlaybackHandleServices::ProcessWide()
{
    PlaybackHandleServices services;
    services.context = CGlobalContext::GetInstance();
    services.playbackData = CPlaybackData::GetInstance();
    services.decodeManager = CDecodeManager::GetInstance();
    services.sdkManager = CSdkManager::GetInstance();
    services.clock_s = [] { return QDateTime::currentSecsSinceEpoch(); };
    return services;
}
