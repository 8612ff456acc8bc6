/*
 * Both initialisers build an FFmpeg AAC context under one lock and pass it to Open, which keeps it
 * with a frame reused by each call. Decode sends one packet, takes one frame and has m_pcm turn it
 * into PCM at the stored rate and channels. An initialiser must succeed first, otherwise Decode
 * returns 0.
 */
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
    // Convert gets these with each frame: after Init(8000, 1), a 16000 Hz stereo frame comes out
    // as 8000 Hz mono.
    m_nSampleRate = sampleRate;
    m_nChannels = channels;
    std::lock_guard<std::mutex> guard(CodecLock());
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!context)
        return false;
    context->sample_rate = sampleRate;
    av_channel_layout_default(&context->ch_layout, channels);
    return Open(codec, context);
}

bool CAacDecoder::InitWithConfig(const std::vector<uint8_t>& config)
{
    if (config.empty())
        return false;
    m_nSampleRate = 0;
    m_nChannels = 0;
    std::lock_guard<std::mutex> guard(CodecLock());
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!context)
        return false;
    // The decoder reads past the end by its padding.
    context->extradata = static_cast<uint8_t*>(av_mallocz(config.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!context->extradata) {
        avcodec_free_context(&context);
        return false;
    }
    // The context owns extradata, so avcodec_free_context releases it too, whether in Open's
    // failure path or in the destructor.
    memcpy(context->extradata, config.data(), config.size());
    context->extradata_size = static_cast<int>(config.size());
    return Open(codec, context);
}

bool CAacDecoder::Open(const AVCodec* codec, AVCodecContext* context)
{
    // Convert goes by each frame's own format, so nothing depends on the decoder keeping to this
    // one.
    context->sample_fmt = AV_SAMPLE_FMT_S16;
    context->codec_type = AVMEDIA_TYPE_AUDIO;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return false;
    }
    m_pContext = context;
    m_pFrame = av_frame_alloc();
    return m_pFrame != nullptr;
}

int CAacDecoder::Decode(const uint8_t* data, int len, std::vector<uint8_t>& out, int* outLen)
{
    *outLen = 0;
    // An empty packet would tell FFmpeg that the stream has ended, and it would refuse later
    // packets.
    if (!m_pContext || !m_pFrame || !data || len <= 0)
        return 0;
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return 0;
    // The packet only borrows the caller's bytes: with no buffer reference set, av_packet_free
    // leaves them alone.
    packet->data = const_cast<uint8_t*>(data);
    packet->size = len;
    int result = avcodec_send_packet(m_pContext, packet);
    av_packet_free(&packet);
    if (result < 0) {
        SdkLog(4, m_logTag, "Error decoding audio frame");
        return 0;
    }
    // A decoder that needs more input first also ends here, so 0 without a log line is no error.
    if (avcodec_receive_frame(m_pContext, m_pFrame) < 0)
        return 0;
    // Room for the whole frame at any channel count: a buffer shorter than a frame of many
    // channels left the rest in the resampler, and the sound fell behind its stamps a little with
    // every frame.
    *outLen = m_pcm.Convert(m_pFrame, m_nChannels, m_nSampleRate, out);
    av_frame_unref(m_pFrame);
    return *outLen > 0 ? 1 : 0;
}
