#pragma once

#include "PlayApi.h"

#include <QByteArray>

class QAudioSource;
class QIODevice;

// Microphone capture for talk: mono PCM at the asked sample size (8 or 16 bits) and rate from
// the default input device, handed to the callback in buffers of exactly the asked length, on
// the audio thread. One capture at a time.
class CAudioCapture
{
public:
    static CAudioCapture& Instance();

    bool Open(PlayApi_AudioRecordCallBack callback, int bitsPerSample, int samplesPerSecond, int length,
              void* user);
    bool Close();

    static constexpr int kMaxBuffer_bytes = 65536;

private:
    // Audio-thread side.
    bool Begin(PlayApi_AudioRecordCallBack callback, int bitsPerSample, int samplesPerSecond, int length,
               void* user);
    bool End();
    void Deliver();

    QAudioSource* m_source = nullptr;
    QIODevice* m_device = nullptr;
    PlayApi_AudioRecordCallBack m_callback = nullptr;
    void* m_user = nullptr;
    int m_length = 0;
    QByteArray m_pending;
};
