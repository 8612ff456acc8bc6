#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class CDecodeManager;
class CSdkManager;

// What the live-view module and its stream workers work with besides the data store and the
// settings of the application context: the SDKs, the decode-channel pool, the clock, the
// recording drive's free space and the periods of their threads. Tests put in their own.
struct RealPlayEnvironment
{
    CSdkManager* sdkManager = nullptr;
    CDecodeManager* decodeManager = nullptr;
    // Seconds since 1970; recording and snapshot names show it as local time.
    std::function<qint64()> clock_s;
    // Free space of the path's drive in whole MiB; false when the drive cannot be queried.
    std::function<bool(const QString& path, int* free_MiB)> freeSpace_MiB;
    int watchdogPeriod_ms = 5000;
    int eventPeriod_ms = 1000;
    int diskWatchPeriod_ms = 5000;
    int replayPositionPeriod_ms = 1000;
    // Called on the module's thread just before a stream's first window is attached; empty but
    // in tests that hold the module there while the window closes.
    std::function<void()> windowAttaching;

    // The process-wide SDK manager and decode pool (with all its channels created), the system
    // clock and the real drives.
    static RealPlayEnvironment Default();
};
