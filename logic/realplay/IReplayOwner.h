#pragma once

#include <QtGlobal>

// Whoever started an instant playback on a stream worker and wants to hear how it goes (the
// live-view module). Called on the worker's position thread and on the network SDK's threads.
class IReplayOwner
{
public:
    // position: thousandths of the replayed span, or -1 when the playback reached its end;
    // time_s: the picture time shown (0 with -1).
    virtual void OnReplayProgress(int deviceId, int channel, int position, qint64 time_s) = 0;

protected:
    ~IReplayOwner() = default;
};
