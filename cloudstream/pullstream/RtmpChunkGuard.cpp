#include "RtmpChunkGuard.h"

#include <librtmp/log.h>
#include <librtmp/rtmp.h>

#include <cstring>

namespace {

// At least count bytes in the connection's buffer; false when they did not come.
bool Buffered(RTMP* rtmp, int count)
{
    RTMPSockBuf& buffer = rtmp->m_sb;
    while (buffer.sb_size < count) {
        // The library fills its buffer behind what it holds: that starts at the front.
        if (buffer.sb_size == 0)
            buffer.sb_start = buffer.sb_buf;
        else if (buffer.sb_start != buffer.sb_buf) {
            memmove(buffer.sb_buf, buffer.sb_start, static_cast<size_t>(buffer.sb_size));
            buffer.sb_start = buffer.sb_buf;
        }
        if (RTMPSockBuf_Fill(&buffer) < 1) {
            if (!buffer.sb_timedout)
                RTMP_Close(rtmp);
            return false;
        }
    }
    return true;
}

const uint8_t* Buffer(const RTMP* rtmp)
{
    return reinterpret_cast<const uint8_t*>(rtmp->m_sb.sb_start);
}

// The message the chunk stream has begun and not finished, if any.
const RTMPPacket* Unfinished(const RTMP* rtmp, int chunkStream)
{
    if (chunkStream >= rtmp->m_channelsAllocatedIn || !rtmp->m_vecChannelsIn[chunkStream] ||
        !rtmp->m_vecChannelsIn[chunkStream]->m_body)
        return nullptr;
    return rtmp->m_vecChannelsIn[chunkStream];
}

bool Refuse(RTMP* rtmp)
{
    RTMP_Close(rtmp);
    return false;
}

} // namespace

bool RtmpNextChunkSound(RTMP* rtmp)
{
    // Over HTTP the library reads through replies of its own.
    if (rtmp->Link.protocol & RTMP_FEATURE_HTTP)
        return true;
    if (!Buffered(rtmp, 1))
        return false;
    const int format = Buffer(rtmp)[0] >> 6;
    int chunkStream = Buffer(rtmp)[0] & 0x3F;
    int basicHeader_bytes = 1;
    if (chunkStream == 0 || chunkStream == 1) {
        basicHeader_bytes = chunkStream == 0 ? 2 : 3;
        if (!Buffered(rtmp, basicHeader_bytes))
            return false;
        chunkStream = 64 + Buffer(rtmp)[1] + (chunkStream == 1 ? Buffer(rtmp)[2] << 8 : 0);
    }
    if (Unfinished(rtmp, chunkStream)) {
        if (format >= 2)
            return true;
        RTMP_Log(RTMP_LOGERROR, "a new message on chunk stream %d before its last one was whole", chunkStream);
        return Refuse(rtmp);
    }
    // A new message: its length is in the header of formats 0 and 1, the last one's on the
    // chunk stream otherwise.
    uint32_t length_bytes = 0;
    if (format <= 1) {
        if (!Buffered(rtmp, basicHeader_bytes + 6))
            return false;
        const uint8_t* length = Buffer(rtmp) + basicHeader_bytes + 3;
        length_bytes = (uint32_t{length[0]} << 16) | (uint32_t{length[1]} << 8) | length[2];
    } else if (chunkStream < rtmp->m_channelsAllocatedIn && rtmp->m_vecChannelsIn[chunkStream]) {
        length_bytes = rtmp->m_vecChannelsIn[chunkStream]->m_nBodySize;
    }
    if (length_bytes > kRtmpMessageLimit_bytes) {
        RTMP_Log(RTMP_LOGERROR, "a message of %u bytes announced on chunk stream %d", length_bytes, chunkStream);
        return Refuse(rtmp);
    }
    const size_t unfinished_bytes = RtmpUnfinishedBytes(rtmp);
    if (unfinished_bytes + length_bytes > kRtmpUnfinishedLimit_bytes) {
        RTMP_Log(RTMP_LOGERROR, "a message of %u bytes announced on chunk stream %d beside %zu bytes unfinished",
                 length_bytes, chunkStream, unfinished_bytes);
        return Refuse(rtmp);
    }
    return true;
}

size_t RtmpUnfinishedBytes(const RTMP* rtmp)
{
    size_t unfinished_bytes = 0;
    for (int chunkStream = 0; chunkStream < rtmp->m_channelsAllocatedIn; ++chunkStream)
        if (const RTMPPacket* message = Unfinished(rtmp, chunkStream))
            unfinished_bytes += message->m_nBodySize;
    return unfinished_bytes;
}
