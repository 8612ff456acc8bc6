/*
 * Converts interleaved 16-bit PCM through one resampler that is kept between calls, because a rate
 * conversion holds back samples until the next buffer. Convert compares the formats with those
 * Make recorded and rebuilds on a difference, draining the old resampler first where the output
 * format is unchanged. The valid length of the result is outBytes.
 */
#include "PcmConverter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

PcmConverter::~PcmConverter()
{
    swr_free(&m_resampler);
}

void PcmConverter::Reset()
{
    swr_free(&m_resampler);
    m_rate = m_channels = m_outRate = m_outChannels = 0;
}

bool PcmConverter::Make(int rate, int channels, int outRate, int outChannels)
{
    // Leaves m_resampler null, so that a new context is allocated rather than the old one set up
    // again.
    swr_free(&m_resampler);
    AVChannelLayout in{};
    AVChannelLayout out{};
    av_channel_layout_default(&in, channels);
    av_channel_layout_default(&out, outChannels);
    const bool made = swr_alloc_set_opts2(&m_resampler, &out, AV_SAMPLE_FMT_S16, outRate, &in, AV_SAMPLE_FMT_S16,
                                          rate, 0, nullptr) >= 0 &&
                      swr_init(m_resampler) >= 0;
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (!made) {
        Reset();
        return false;
    }
    m_rate = rate;
    m_channels = channels;
    m_outRate = outRate;
    m_outChannels = outChannels;
    return true;
}

bool PcmConverter::Convert(const uint8_t* pcm, int size, int rate, int channels, int outRate, int outChannels,
                           std::vector<uint8_t>& out, int& outBytes)
{
    outBytes = 0;
    if (!pcm || size <= 0 || rate <= 0 || channels <= 0 || outRate <= 0 || outChannels <= 0)
        return false;
    const int outSampleBytes = 2 * outChannels;
    if (!m_resampler || rate != m_rate || channels != m_channels || outRate != m_outRate ||
        outChannels != m_outChannels) {
        // The old format's last samples, held back by a rate conversion, go before the new ones.
        if (m_resampler && outRate == m_outRate && outChannels == m_outChannels) {
            // With no new input this is an upper bound on the samples still held; the null input
            // below flushes them.
            const int held = swr_get_out_samples(m_resampler, 0);
            if (held > 0) {
                out.resize(static_cast<size_t>(held) * outSampleBytes);
                uint8_t* planes[1] = {out.data()};
                const int drained = swr_convert(m_resampler, planes, held, nullptr, 0);
                outBytes = drained > 0 ? drained * outSampleBytes : 0;
            }
        }
        if (!Make(rate, channels, outRate, outChannels))
            return false;
    }
    // Samples per channel; an incomplete last one is dropped: 10 bytes of stereo give 2 samples,
    // or 8 bytes.
    const int samples = size / (2 * channels);
    const int room = swr_get_out_samples(m_resampler, samples);
    if (room <= 0)
        return true;
    out.resize(static_cast<size_t>(outBytes) + static_cast<size_t>(room) * outSampleBytes);
    // Taken after the resize, which may move the buffer; the drained bytes stay in front.
    uint8_t* planes[1] = {out.data() + outBytes};
    const uint8_t* input[1] = {pcm};
    const int converted = swr_convert(m_resampler, planes, room, input, samples);
    if (converted < 0)
        return false;
    outBytes += converted * outSampleBytes;
    return true;
}
