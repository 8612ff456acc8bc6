#include "RtmpChunkGuard.h"

#include <librtmp/log.h>
#include <librtmp/rtmp.h>

#include <cstdint>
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

} // namespace

bool RtmpNextChunkSound(RTMP* rtmp)
{
    // Over HTTP the library reads through replies of its own.
    if (rtmp->Link.protocol & RTMP_FEATURE_HTTP)
        return true;
    if (!Buffered(rtmp, 1))
        return false;
    const auto* header = reinterpret_cast<const uint8_t*>(rtmp->m_sb.sb_start);
    const int format = header[0] >> 6;
    if (format >= 2)
        return true;
    int chunkStream = header[0] & 0x3F;
    if (chunkStream == 0 || chunkStream == 1) {
        if (!Buffered(rtmp, chunkStream == 0 ? 2 : 3))
            return false;
        header = reinterpret_cast<const uint8_t*>(rtmp->m_sb.sb_start);
        chunkStream = 64 + header[1] + (chunkStream == 1 ? header[2] << 8 : 0);
    }
    if (chunkStream >= rtmp->m_channelsAllocatedIn || !rtmp->m_vecChannelsIn[chunkStream] ||
        !rtmp->m_vecChannelsIn[chunkStream]->m_body)
        return true;
    RTMP_Log(RTMP_LOGERROR, "a new message on chunk stream %d before its last one was whole", chunkStream);
    RTMP_Close(rtmp);
    return false;
}
