#pragma once

#include <cstdint>

struct AVCodecContext;
struct AVFrame;
struct SwrContext;

// AAC to interleaved 16-bit PCM with FFmpeg. One per unit, used under the unit's decoder lock;
// opening and releasing contexts is serialised process-wide.
class CAacDecoder
{
public:
    CAacDecoder() = default;
    CAacDecoder(const CAacDecoder&) = delete;
    CAacDecoder& operator=(const CAacDecoder&) = delete;
    ~CAacDecoder();

    // False when the decoder or the resampler could not be made.
    bool Init(int sampleRate, int channels);
    // 1 with PCM in out (at most outCapacity bytes, the count in outLen), 0 when none came.
    int Decode(const uint8_t* data, int len, uint8_t* out, int outCapacity, int* outLen);

private:
    AVCodecContext* m_pContext = nullptr;
    AVFrame* m_pFrame = nullptr;
    SwrContext* m_pResampler = nullptr;
    int m_nChannels = 0;
    int m_nSampleRate = 0;
};
