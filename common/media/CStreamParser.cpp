/*
 * Buffers incoming bytes and cuts complete frames out of them. Push appends, and Next is then
 * called until it returns false. m_readPos marks where the unread bytes begin, and m_checkedUpTo
 * how far the current payload has been searched for another header. Both are indexes into
 * m_buffer, so whatever moves or drops bytes must adjust them together.
 */
#include "CStreamParser.h"

#include "NyStreamFormat.h"

#include <algorithm>
#include <cstring>

void CStreamParser::Push(const uint8_t* data, size_t length)
{
    Compact();
    m_buffer.insert(m_buffer.end(), data, data + length);
}

bool CStreamParser::IsPlausibleHeader(const void* bytes)
{
    NyFrameHeader header;
    // Copied out because the header can start at any byte offset, aligned or not.
    std::memcpy(&header, bytes, sizeof(header));
    if (std::memcmp(header.magic, NY_FRAME_MAGIC, 4) != 0)
        return false;
    if (header.codec < NY_CODEC_H264 || header.codec > NY_CODEC_G711U || header.type > NY_FRAME_AUDIO)
        return false;
    const bool audioCodec = header.codec >= NY_CODEC_G711A;
    if (audioCodec != (header.type == NY_FRAME_AUDIO))
        return false;
    return header.length <= kMaxPayload_bytes && header.width <= kMaxSide_px && header.height <= kMaxSide_px;
}

size_t CStreamParser::FindHeader(size_t from, size_t to) const
{
    const size_t headerSize = sizeof(NyFrameHeader);
    // Stops where a whole header no longer fits: with 10 bytes more than a header buffered,
    // positions 0 to 10 are tried.
    const size_t last = std::min(to, m_buffer.size() >= headerSize ? m_buffer.size() - headerSize + 1 : 0);
    size_t pos = from;
    while (pos < last) {
        const void* next = std::memchr(m_buffer.data() + pos, NY_FRAME_MAGIC[0], last - pos);
        if (!next)
            return to;
        pos = static_cast<size_t>(static_cast<const uint8_t*>(next) - m_buffer.data());
        if (IsPlausibleHeader(m_buffer.data() + pos))
            return pos;
        ++pos;
    }
    return to;
}

bool CStreamParser::Next(NyMediaFrame& frame)
{
    const size_t headerSize = sizeof(NyFrameHeader);
    while (PendingBytes() >= headerSize) {
        if (!IsPlausibleHeader(m_buffer.data() + m_readPos)) {
            // Starting one byte further on guarantees progress past the rejected position.
            m_readPos = FindHeader(m_readPos + 1, m_buffer.size());
            m_checkedUpTo = 0;
            continue;
        }
        NyFrameHeader header;
        std::memcpy(&header, m_buffer.data() + m_readPos, headerSize);
        const size_t payloadStart = m_readPos + headerSize;
        const size_t frameEnd = payloadStart + header.length;
        // Search only what arrived since the last call, so big frames in small pieces stay linear.
        const size_t searchFrom = std::max(payloadStart, m_checkedUpTo);
        const size_t searchTo = std::min(frameEnd, m_buffer.size());
        if (FindHeader(searchFrom, searchTo) < searchTo) {
            m_readPos = FindHeader(m_readPos + 1, m_buffer.size());
            m_checkedUpTo = 0;
            continue;
        }
        // m_readPos stays on the header until its payload is complete; the next call parses it
        // again but resumes the search at m_checkedUpTo.
        if (m_buffer.size() < frameEnd) {
            // Leave room for a header that straddles what has arrived so far.
            m_checkedUpTo = searchTo >= headerSize ? std::max(payloadStart, searchTo - headerSize + 1) : payloadStart;
            return false;
        }
        frame.AssignHeader(header);
        frame.payload.assign(m_buffer.data() + payloadStart, m_buffer.data() + frameEnd);
        m_readPos = frameEnd;
        m_checkedUpTo = 0;
        return true;
    }
    return false;
}

void CStreamParser::Clear()
{
    m_buffer.clear();
    m_readPos = 0;
    m_checkedUpTo = 0;
}

// Erases only when more than half the buffer has been read, so fewer bytes are moved than were
// consumed. Read up to 600 of 1000, it moves 400; read up to 400, it leaves the buffer alone.
void CStreamParser::Compact()
{
    if (m_readPos == 0)
        return;
    if (m_readPos >= m_buffer.size()) {
        m_buffer.clear();
    } else if (m_readPos > m_buffer.size() / 2) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_readPos));
    } else {
        return;
    }
    // Shifted along with the bytes: 700 with a read position of 600 becomes 100, and 0 stays 0.
    m_checkedUpTo = m_checkedUpTo > m_readPos ? m_checkedUpTo - m_readPos : 0;
    m_readPos = 0;
}
