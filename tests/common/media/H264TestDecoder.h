#pragma once

#include "NyStreamFormat.h"

#include <QByteArray>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

// Splits a block of stream data into its NYFR header and payload; false when it is no whole
// frame.
bool ParseNyFrame(const unsigned char* data, int length, NyFrameHeader* header, QByteArray* payload);

// Decodes H.264 frame payloads one by one and keeps the last picture's luma.
class H264TestDecoder
{
public:
    H264TestDecoder();
    ~H264TestDecoder();
    H264TestDecoder(const H264TestDecoder&) = delete;
    H264TestDecoder& operator=(const H264TestDecoder&) = delete;

    // True when the payload gave a picture.
    bool Decode(const QByteArray& payload);
    int Pictures() const { return m_pictures; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The last picture's Y plane, rows packed without padding.
    const QByteArray& Luma() const { return m_luma; }

private:
    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    int m_pictures = 0;
    int m_width = 0;
    int m_height = 0;
    QByteArray m_luma;
};
