#pragma once

#include <cstdint>

// A player's sound output. Open and Close run on the caller's threads (PlaySound, close) or on
// the audio thread when the format changes; Write on the audio thread. The owner serialises them.
class CAudioRender
{
public:
    // 0, or -1 for an unsupported format or no sound server.
    virtual int Open(int channels, int samplesPerSec, int bitsPerSample) = 0;
    // 0, or -2 when not open.
    virtual int Close() = 0;
    // 0 when queued, -1 when not open or the sound server has gone.
    virtual int Write(const uint8_t* data, int size) = 0;
    virtual bool SetVolume(int percent) = 0;
    virtual ~CAudioRender() = default;
};
