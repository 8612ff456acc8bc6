/*
 * Builds the environment for normal running from the process-wide singletons, Qt's clock and the
 * real drives.
 */
#include "RealPlayEnvironment.h"

#include "CDecodeManager.h"
#include "CSdkManager.h"
#include "DiskSpace.h"

#include <QDateTime>

RealPlayEnvironment RealPlayEnvironment::Default()
{
    RealPlayEnvironment environment;
    environment.sdkManager = CSdkManager::GetInstance();
    environment.decodeManager = CDecodeManager::GetInstance();
    // Live view needs the pool's channels; creating them again adds nothing.
    environment.decodeManager->CreateChannels(CDecodeManager::MAX_CHANNEL_COUNT);
    environment.clock_s = [] { return QDateTime::currentSecsSinceEpoch(); };
    environment.freeSpace_MiB = [](const QString& path, int* free_MiB) { return GetDiskSpace(free_MiB, path, 1); };
    // The periods keep the header's defaults and windowAttaching stays empty, so it must be tested
    // before calling: an empty std::function throws.
    return environment;
}
