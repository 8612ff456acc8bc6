/*
 * Convert keeps one resampler across frames and rebuilds it when Fits finds that the input or the
 * wanted output has changed. Keeping it matters when rates differ, since samples held back in one
 * call come out in a later one.
 */
#include "PcmFromFrame.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

PcmFromFrame::~PcmFromFrame()
{
    swr_free(&m_resampler);
    av_channel_layout_uninit(&m_inLayout);
    av_channel_layout_uninit(&m_outLayout);
}

// Resolves 0 to the frame's own values just as Convert does, so the two must change together. A
// null resampler, as a failed rebuild leaves it, never fits, and the next frame tries again.
bool PcmFromFrame::Fits(const AVFrame* frame, int channels, int rate) const
{
    const int outChannels = channels > 0 ? channels : frame->ch_layout.nb_channels;
    const int outRate = rate > 0 ? rate : frame->sample_rate;
    return m_resampler && frame->format == m_inFormat && frame->sample_rate == m_inRate &&
           av_channel_layout_compare(&frame->ch_layout, &m_inLayout) == 0 &&
           m_outLayout.nb_channels == outChannels && m_outRate == outRate;
}

int PcmFromFrame::Convert(const AVFrame* frame, int channels, int rate, std::vector<uint8_t>& out)
{
    if (!frame || frame->nb_samples <= 0 || frame->ch_layout.nb_channels <= 0 || frame->sample_rate <= 0)
        return 0;
    if (!Fits(frame, channels, rate)) {
        swr_free(&m_resampler);
        av_channel_layout_uninit(&m_inLayout);
        av_channel_layout_uninit(&m_outLayout);
        // The frame's own layout where the channels stay as many: nothing is mixed.
        if (channels <= 0 || channels == frame->ch_layout.nb_channels)
            av_channel_layout_copy(&m_outLayout, &frame->ch_layout);
        else
            av_channel_layout_default(&m_outLayout, channels);
        m_outRate = rate > 0 ? rate : frame->sample_rate;
        // FFmpeg 5.1 takes the input layout as writable, though it only reads it.
        if (swr_alloc_set_opts2(&m_resampler, &m_outLayout, AV_SAMPLE_FMT_S16, m_outRate,
                                const_cast<AVChannelLayout*>(&frame->ch_layout),
                                static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr) < 0 ||
            swr_init(m_resampler) < 0) {
            swr_free(&m_resampler);
            return 0;
        }
        av_channel_layout_copy(&m_inLayout, &frame->ch_layout);
        m_inFormat = frame->format;
        m_inRate = frame->sample_rate;
    }
    // Two bytes for each 16-bit sample: 4 for stereo, so 1024 samples per channel take 4096 bytes.
    const int bytesPerSample = 2 * m_outLayout.nb_channels;
    // An upper bound per channel that counts samples still held back, so the real count may be
    // lower.
    const int maxSamples = swr_get_out_samples(m_resampler, frame->nb_samples);
    if (maxSamples <= 0)
        return 0;
    // The buffer never shrinks, so callers must go by the returned byte count and not by
    // out.size().
    if (out.size() < static_cast<size_t>(maxSamples) * bytesPerSample)
        out.resize(static_cast<size_t>(maxSamples) * bytesPerSample);
    // Interleaved output needs one plane; planar input has one per channel, which extended_data
    // lists even beyond eight.
    uint8_t* planes[1] = {out.data()};
    const int converted = swr_convert(m_resampler, planes, maxSamples,
                                      const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    return converted > 0 ? converted * bytesPerSample : 0;
}
