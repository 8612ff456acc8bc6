#pragma once

class CPlaybackSession;

// Told what a playback or download session reports: event PLAYBACK_EVENT_PROGRESS with a value
// under the contract of PlaybackRecords.h, or PLAYBACK_EVENT_STALLED. Called on the session's
// own thread and on the network SDK's threads.
class IPlaybackListener
{
public:
    virtual void OnPlaybackEvent(int event, CPlaybackSession* session, int value) = 0;

protected:
    ~IPlaybackListener() = default;
};
