#include "CAacDecoder.h"

#include "PullLogTag.h"
#include "SdkLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <cstring>
#include <mutex>

namespace {

std::mutex& CodecLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

CAacDecoder::~CAacDecoder()
{
    std::lock_guard<std::mutex> guard(CodecLock());
    avcodec_free_context(&m_pContext);
    av_frame_free(&m_pFrame);
    swr_free(&m_pResampler);
}

bool CAacDecoder::Init(int sampleRate, int channels)
{
    if (sampleRate <= 0 || channels <= 0)
        return false;
    m_nSampleRate = sampleRate;
    m_nChannels = channels;
    {
        std::lock_guard<std::mutex> guard(CodecLock());
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
        if (!codec)
            return false;
        m_pContext = avcodec_alloc_context3(codec);
        if (!m_pContext)
            return false;
        m_pContext->sample_rate = sampleRate;
        m_pContext->sample_fmt = AV_SAMPLE_FMT_S16;
        m_pContext->codec_type = AVMEDIA_TYPE_AUDIO;
        av_channel_layout_default(&m_pContext->ch_layout, channels);
        if (avcodec_open2(m_pContext, codec, nullptr) < 0) {
            avcodec_free_context(&m_pContext);
            return false;
        }
        m_pFrame = av_frame_alloc();
    }
    if (!m_pFrame)
        return false;
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    if (swr_alloc_set_opts2(&m_pResampler, &layout, AV_SAMPLE_FMT_S16, sampleRate, &layout, m_pContext->sample_fmt,
                            sampleRate, 0, nullptr) < 0 ||
        swr_init(m_pResampler) < 0) {
        swr_free(&m_pResampler);
        return false;
    }
    return true;
}

int CAacDecoder::Decode(const uint8_t* data, int len, uint8_t* out, int outCapacity, int* outLen)
{
    *outLen = 0;
    if (!m_pContext || !m_pResampler || !data || len <= 0)
        return 0;
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return 0;
    packet->data = const_cast<uint8_t*>(data);
    packet->size = len;
    int result = avcodec_send_packet(m_pContext, packet);
    av_packet_free(&packet);
    if (result < 0) {
        SdkLog(4, kPullLogTag, "Error decoding audio frame");
        return 0;
    }
    if (avcodec_receive_frame(m_pContext, m_pFrame) < 0)
        return 0;
    // The decoder's own sample format and layout may differ from what was asked for.
    if (m_pFrame->format != m_pContext->sample_fmt || m_pFrame->ch_layout.nb_channels != m_nChannels) {
        AVChannelLayout layout;
        av_channel_layout_default(&layout, m_nChannels);
        swr_free(&m_pResampler);
        if (swr_alloc_set_opts2(&m_pResampler, &layout, AV_SAMPLE_FMT_S16, m_nSampleRate, &m_pFrame->ch_layout,
                                static_cast<AVSampleFormat>(m_pFrame->format), m_pFrame->sample_rate, 0,
                                nullptr) < 0 ||
            swr_init(m_pResampler) < 0) {
            swr_free(&m_pResampler);
            av_frame_unref(m_pFrame);
            return 0;
        }
        m_pContext->sample_fmt = static_cast<AVSampleFormat>(m_pFrame->format);
    }
    const int bytesPerSample = 2 * m_nChannels;
    const int maxSamples = outCapacity / bytesPerSample;
    uint8_t* planes[1] = {out};
    const int converted = swr_convert(m_pResampler, planes, maxSamples,
                                      const_cast<const uint8_t**>(m_pFrame->extended_data), m_pFrame->nb_samples);
    av_frame_unref(m_pFrame);
    if (converted <= 0)
        return 0;
    *outLen = converted * bytesPerSample;
    return 1;
}
