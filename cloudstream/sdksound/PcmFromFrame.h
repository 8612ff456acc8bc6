#pragma once

#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
}

struct AVFrame;
struct SwrContext;

// Decoded sound frames to interleaved 16-bit PCM, through a resampler made anew whenever the
// frames' sample format, channel layout or rate changes (a stream whose sound changes its
// channels or rate on the way). Used by one thread at a time.
class PcmFromFrame
{
public:
    PcmFromFrame() = default;
    PcmFromFrame(const PcmFromFrame&) = delete;
    PcmFromFrame& operator=(const PcmFromFrame&) = delete;
    ~PcmFromFrame();

    // The frame's sound as PCM of channels at rate (0: the frame's own) into out, grown to hold
    // it and whatever the resampler held back; the bytes written, 0 when none came or the
    // resampler could not be made.
    int Convert(const AVFrame* frame, int channels, int rate, std::vector<uint8_t>& out);
    // The rate and channels of the PCM the last conversion gave; 0 before the first.
    int OutputRate() const { return m_outRate; }
    int OutputChannels() const { return m_outLayout.nb_channels; }

private:
    bool Fits(const AVFrame* frame, int channels, int rate) const;

    SwrContext* m_resampler = nullptr;
    // What the resampler was made for.
    AVChannelLayout m_inLayout{};
    AVChannelLayout m_outLayout{};
    int m_inFormat = -1;
    int m_inRate = 0;
    int m_outRate = 0;
};
