/*
 * Cuts a byte stream that arrives in pieces of whatever size into media frames. Push appends bytes
 * and Next takes one complete frame per call, so a caller repeats Next until it returns false; an
 * unfinished frame then waits for the next Push. Both work on one buffer and a read position.
 * Bytes that make no plausible header are skipped, which lets the parser find its way back after
 * damage.
 */
#include "CStreamParser.h"

#include "NyStreamFormat.h"

#include <cstring>

void CStreamParser::Push(const uint8_t* data, size_t length)
{
    Compact();
    m_buffer.insert(m_buffer.end(), data, data + length);
}

bool CStreamParser::IsPlausibleHeader(const void* bytes)
{
    NyFrameHeader header;
    std::memcpy(&header, bytes, sizeof(header));
    if (std::memcmp(header.magic, NY_FRAME_MAGIC, 4) != 0)
        return false;
    if (header.codec < NY_CODEC_H264 || header.codec > NY_CODEC_G711U || header.type > NY_FRAME_AUDIO)
        return false;
    const bool audioCodec = header.codec >= NY_CODEC_G711A;
    if (audioCodec != (header.type == NY_FRAME_AUDIO))
        return false;
    // Without the length limit a false header could make Next wait for a huge payload, holding
    // back the real frames behind it.
    return header.length <= kMaxPayload_bytes && header.width <= kMaxSide_px && header.height <= kMaxSide_px;
}

bool CStreamParser::Next(NyMediaFrame& frame)
{
    const size_t headerSize = sizeof(NyFrameHeader);
    while (PendingBytes() >= headerSize) {
        if (!IsPlausibleHeader(m_buffer.data() + m_readPos)) {
            // Jump to the next possible magic instead of testing every byte as a header.
            const void* next = std::memchr(m_buffer.data() + m_readPos + 1, 'N', PendingBytes() - 1);
            m_readPos = next ? static_cast<size_t>(static_cast<const uint8_t*>(next) - m_buffer.data())
                             : m_buffer.size();
            continue;
        }
        NyFrameHeader header;
        std::memcpy(&header, m_buffer.data() + m_readPos, headerSize);
        // The read position stays at the header, so the frame is tried again after more data.
        if (PendingBytes() < headerSize + header.length)
            return false;
        const uint8_t* payload = m_buffer.data() + m_readPos + headerSize;
        frame.codec = header.codec;
        frame.type = header.type;
        frame.width = static_cast<int>(header.width);
        frame.height = static_cast<int>(header.height);
        frame.pts_ms = static_cast<int64_t>(header.pts_ms);
        frame.payload.assign(payload, payload + header.length);
        m_readPos += headerSize + header.length;
        return true;
    }
    return false;
}

void CStreamParser::Clear()
{
    m_buffer.clear();
    m_readPos = 0;
}

void CStreamParser::Compact()
{
    if (m_readPos == 0)
        return;
    if (m_readPos >= m_buffer.size()) {
        // With 100 bytes held, 60 of them read, 40 move to the front; with 40 read nothing moves,
        // so a move costs less than it frees.
        m_buffer.clear();
    } else if (m_readPos > m_buffer.size() / 2) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_readPos));
    } else {
        return;
    }
    m_readPos = 0;
}
