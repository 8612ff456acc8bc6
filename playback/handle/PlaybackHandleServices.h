#pragma once

#include <functional>

class CDecodeManager;
class CGlobalContext;
class CPlaybackData;
class CSdkManager;

// What the playback handler works with: the process-wide objects in the program, a test's own
// elsewhere.
struct PlaybackHandleServices
{
    CGlobalContext* context = nullptr;
    CPlaybackData* playbackData = nullptr;
    CDecodeManager* decodeManager = nullptr;
    CSdkManager* sdkManager = nullptr;
    // Seconds since 1970, for the seek time of a window.
    std::function<long long()> clock_s;

    static PlaybackHandleServices ProcessWide();
};
