#include "CAacDecoder.h"

#include "SdkLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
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
}

bool CAacDecoder::Init(int sampleRate, int channels)
{
    if (sampleRate <= 0 || channels <= 0)
        return false;
    m_nSampleRate = sampleRate;
    m_nChannels = channels;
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
    return m_pFrame != nullptr;
}

int CAacDecoder::Decode(const uint8_t* data, int len, std::vector<uint8_t>& out, int* outLen)
{
    *outLen = 0;
    if (!m_pContext || !m_pFrame || !data || len <= 0)
        return 0;
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return 0;
    packet->data = const_cast<uint8_t*>(data);
    packet->size = len;
    int result = avcodec_send_packet(m_pContext, packet);
    av_packet_free(&packet);
    if (result < 0) {
        SdkLog(4, m_logTag, "Error decoding audio frame");
        return 0;
    }
    if (avcodec_receive_frame(m_pContext, m_pFrame) < 0)
        return 0;
    // Room for the whole frame at any channel count: a buffer shorter than a frame of many
    // channels left the rest in the resampler, and the sound fell behind its stamps a little with
    // every frame.
    *outLen = m_pcm.Convert(m_pFrame, m_nChannels, m_nSampleRate, out);
    av_frame_unref(m_pFrame);
    return *outLen > 0 ? 1 : 0;
}
