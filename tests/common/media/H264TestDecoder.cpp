/*
 * Splits a frame into header and payload, and decodes H.264 payloads to check that they give
 * pictures. Each decoded picture replaces the kept size and luma plane and raises the picture
 * count.
 */
#include "H264TestDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstring>

bool ParseNyFrame(const unsigned char* data, int length, NyFrameHeader* header, QByteArray* payload)
{
    if (!data || length < static_cast<int>(sizeof(NyFrameHeader)))
        return false;
    std::memcpy(header, data, sizeof(NyFrameHeader));
    // The length must match exactly, so both a cut-off frame and one with extra bytes are refused.
    // The header is already filled in by then, the payload untouched.
    if (std::memcmp(header->magic, NY_FRAME_MAGIC, 4) != 0 ||
        header->length != static_cast<uint32_t>(length) - sizeof(NyFrameHeader))
        return false;
    *payload =
        QByteArray(reinterpret_cast<const char*>(data) + sizeof(NyFrameHeader), static_cast<int>(header->length));
    return true;
}

H264TestDecoder::H264TestDecoder()
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    m_context = avcodec_alloc_context3(codec);
    // Must be set before the codec is opened; frame threading would hold pictures back for later
    // payloads.
    m_context->thread_count = 1;
    avcodec_open2(m_context, codec, nullptr);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
}

H264TestDecoder::~H264TestDecoder()
{
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_context);
}

bool H264TestDecoder::Decode(const QByteArray& payload)
{
    if (av_new_packet(m_packet, static_cast<int>(payload.size())) < 0)
        return false;
    // Copied into a packet of its own because av_new_packet adds the padding that the decoder may
    // read beyond the data.
    std::memcpy(m_packet->data, payload.constData(), static_cast<size_t>(payload.size()));
    const int sent = avcodec_send_packet(m_context, m_packet);
    av_packet_unref(m_packet);
    if (sent < 0)
        return false;
    bool pictured = false;
    while (avcodec_receive_frame(m_context, m_frame) == 0) {
        m_width = m_frame->width;
        m_height = m_frame->height;
        m_luma.resize(static_cast<qsizetype>(m_width) * m_height);
        // Copied row by row, since linesize may exceed the width; the kept plane has no gaps.
        for (int row = 0; row < m_height; ++row)
            std::memcpy(m_luma.data() + row * m_width, m_frame->data[0] + row * m_frame->linesize[0],
                        static_cast<size_t>(m_width));
        ++m_pictures;
        pictured = true;
    }
    return pictured;
}
