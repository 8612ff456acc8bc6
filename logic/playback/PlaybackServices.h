#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class CDecodeManager;
class CPlaybackData;
class CSdkManager;

// What playback sessions and the playback module work with: the process-wide objects in the
// program, a test's own elsewhere. The clock and the period are injectable because the stall
// rules wait tens of seconds.
struct PlaybackServices
{
    CSdkManager* sdkManager = nullptr;
    CDecodeManager* decodeManager = nullptr;
    CPlaybackData* playbackData = nullptr;
    // Seconds since 1970.
    std::function<qint64()> clock_s;
    // Shows a downloaded picture with the desktop's viewer.
    std::function<void(const QString& path)> openPicture;
    // Period of the module's stall watchdog.
    int watchdogPeriod_ms = 5000;
    // Called on the module's thread just before a playback's window is attached; empty but in
    // tests that hold the module there while the window closes.
    std::function<void()> windowAttaching;

    static PlaybackServices ProcessWide();
};
