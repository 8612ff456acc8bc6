#pragma once

#include "PlayApi.h"

#include <vector>

struct pa_stream;

// Microphone capture for talk: mono PCM at the asked sample size (8 or 16 bits) and rate from
// the default source of the sound server, handed to the callback in buffers of exactly the asked
// length, on the SDK's audio thread. One capture at a time. Open and Close may come from any
// thread, and from inside the callback.
class CAudioCapture
{
public:
    static CAudioCapture& Instance();

    bool Open(PlayApi_AudioRecordCallBack callback, int bitsPerSample, int samplesPerSecond, int length, void* user);
    bool Close();

    static constexpr int kMaxBuffer_bytes = 65536;

private:
    CAudioCapture() = default;
    // Under the context's lock.
    bool End();
    void Deliver();
    static void OnReadable(pa_stream* stream, size_t length, void* self);
    static void OnState(pa_stream* stream, void* self);

    pa_stream* m_stream = nullptr;
    PlayApi_AudioRecordCallBack m_callback = nullptr;
    void* m_user = nullptr;
    size_t m_length = 0;
    std::vector<char> m_pending;
    bool m_shutdownRegistered = false;
};
