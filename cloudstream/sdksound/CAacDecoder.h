#pragma once

#include "PcmFromFrame.h"

#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFrame;

// AAC to interleaved 16-bit PCM with FFmpeg, at the rate and channels it was made for whatever
// the frames decode to: raw access units of AAC-LC, or ADTS frames. One per user, used by one
// thread at a time; opening and releasing contexts is serialised within each library. Its log
// lines carry the user's tag.
class CAacDecoder
{
public:
    explicit CAacDecoder(const char* logTag)
        : m_logTag(logTag)
    {
    }
    CAacDecoder(const CAacDecoder&) = delete;
    CAacDecoder& operator=(const CAacDecoder&) = delete;
    ~CAacDecoder();

    // False when the decoder could not be made.
    bool Init(int sampleRate, int channels);
    // 1 with PCM in out (grown to hold a frame of any channel count; the count of bytes in
    // outLen), 0 when none came. All the resampler holds comes out with it.
    int Decode(const uint8_t* data, int len, std::vector<uint8_t>& out, int* outLen);

private:
    const char* m_logTag;
    AVCodecContext* m_pContext = nullptr;
    AVFrame* m_pFrame = nullptr;
    PcmFromFrame m_pcm;
    int m_nChannels = 0;
    int m_nSampleRate = 0;
};
