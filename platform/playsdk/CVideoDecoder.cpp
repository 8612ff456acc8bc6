#include "CVideoDecoder.h"

#include "NyStreamFormat.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include <mutex>

CVideoDecoder::CVideoDecoder(bool lowDelay) : m_lowDelay(lowDelay)
{
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
}

CVideoDecoder::~CVideoDecoder()
{
    Close();
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
}

void CVideoDecoder::QuietLibraryLog()
{
    // Damaged input is expected and handled; FFmpeg's complaints about each broken macroblock
    // or unreadable file would otherwise flood the client's error output.
    static std::once_flag quietLog;
    std::call_once(quietLog, [] { av_log_set_level(AV_LOG_FATAL); });
}

bool CVideoDecoder::Open(int codec)
{
    QuietLibraryLog();
    Close();
    const AVCodec* decoder = avcodec_find_decoder(codec == NY_CODEC_H265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    if (!decoder)
        return false;
    m_context = avcodec_alloc_context3(decoder);
    if (!m_context)
        return false;
    // One decode thread per port: with up to 90 ports, more threads per port only add contention.
    m_context->thread_count = 1;
    m_context->pkt_timebase = AVRational{1, 1000};
    m_context->max_pixels = kMaxPixels;
    if (m_lowDelay)
        m_context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (avcodec_open2(m_context, decoder, nullptr) < 0) {
        avcodec_free_context(&m_context);
        return false;
    }
    m_codec = codec;
    m_needKey = true;
    return true;
}

void CVideoDecoder::Close()
{
    avcodec_free_context(&m_context);
    m_codec = 0;
}

void CVideoDecoder::Reset()
{
    if (m_context)
        avcodec_flush_buffers(m_context);
    m_needKey = true;
}

void CVideoDecoder::Decode(const NyMediaFrame& frame, const PictureHandler& handler)
{
    if (frame.codec != m_codec && !Open(frame.codec))
        return;
    if (m_needKey) {
        if (!frame.IsKey())
            return;
        avcodec_flush_buffers(m_context);
        m_needKey = false;
    }
    // The packet borrows the payload; the decoder copies what it keeps.
    m_packet->data = const_cast<uint8_t*>(frame.payload.data());
    m_packet->size = static_cast<int>(frame.payload.size());
    m_packet->pts = frame.pts_ms;
    m_packet->dts = AV_NOPTS_VALUE;
    m_packet->flags = frame.IsKey() ? AV_PKT_FLAG_KEY : 0;
    const int sent = avcodec_send_packet(m_context, m_packet);
    av_packet_unref(m_packet);
    if (sent < 0 && sent != AVERROR(EAGAIN)) {
        Reset();
        return;
    }
    Receive(handler);
}

void CVideoDecoder::Drain(const PictureHandler& handler)
{
    if (!m_context || m_needKey)
        return;
    if (avcodec_send_packet(m_context, nullptr) >= 0)
        Receive(handler);
    // A drained decoder accepts nothing more until flushed.
    avcodec_flush_buffers(m_context);
}

void CVideoDecoder::Receive(const PictureHandler& handler)
{
    while (avcodec_receive_frame(m_context, m_frame) == 0) {
        const bool damaged = m_frame->decode_error_flags != 0 || (m_frame->flags & AV_FRAME_FLAG_CORRUPT);
        if (damaged) {
            av_frame_unref(m_frame);
            Reset();
            return;
        }
        if (m_frame->pts == AV_NOPTS_VALUE)
            m_frame->pts = m_frame->best_effort_timestamp;
        handler(m_frame);
        av_frame_unref(m_frame);
    }
}
