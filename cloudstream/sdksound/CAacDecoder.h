#pragma once

#include "PcmFromFrame.h"

#include <cstdint>
#include <vector>

struct AVCodec;
struct AVCodecContext;
struct AVFrame;

// AAC to interleaved 16-bit PCM with FFmpeg: raw access units, or ADTS frames. Made with the
// stream's AudioSpecificConfig, it decodes whatever FFmpeg does (HE-AAC's SBR and parametric
// stereo too) at the rate and channels the frames decode to; made with a rate and channels only
// (a source that gives no config), at those whatever the frames decode to. One per user, used by
// one thread at a time; opening and releasing contexts is serialised within each library. Its log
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
    // False when FFmpeg's decoder refuses the config (a reserved sampling index, an object type
    // it does not decode, a config cut short).
    bool InitWithConfig(const std::vector<uint8_t>& config);
    // 1 with PCM in out (grown to hold a frame of any channel count; the count of bytes in
    // outLen), 0 when none came. All the resampler holds comes out with it.
    int Decode(const uint8_t* data, int len, std::vector<uint8_t>& out, int* outLen);
    // The rate and channels of the PCM Decode gave last.
    int OutputRate() const { return m_pcm.OutputRate(); }
    int OutputChannels() const { return m_pcm.OutputChannels(); }

private:
    // Under the codec lock: opens the decoder on a context whose settings are made, and frees
    // the context when that fails.
    bool Open(const AVCodec* codec, AVCodecContext* context);

    const char* m_logTag;
    AVCodecContext* m_pContext = nullptr;
    AVFrame* m_pFrame = nullptr;
    PcmFromFrame m_pcm;
    int m_nChannels = 0;   // of the PCM, 0: the frames' own
    int m_nSampleRate = 0; // of the PCM, 0: the frames' own
};
