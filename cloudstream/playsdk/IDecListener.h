#pragma once

#include <cstdint>

// Receives what a decode graph produces: the player behind it.
class IDecListener
{
public:
    // Audio thread. PCM ready to play; false when not taken (offered again 15 ms later).
    virtual bool onAudioData(const uint8_t* data, int size, int time, int bitsPerSample, int samplesPerSec,
                             int channels) = 0;
    // Render thread, or the input thread for immediate frames. picture: I420 of width x height,
    // null when a frame gave no picture; time 0 when a paused player repeats its last picture.
    virtual void onVideoFrame(uint8_t* picture, int time, int width, int height) = 0;
    // Render or input thread: a CORV_PLAY_EVENT_* type (CorvPlayEvents.h), its text and value.
    virtual void onEvent(int type, const char* text, int value) = 0;
    virtual ~IDecListener() = default;
    // The decoding thread, before the picture is shown or handed out: the one moment it may be
    // changed in place.
    virtual void onPictureDecoded(uint8_t* /*picture*/, int /*width*/, int /*height*/) {}
};
