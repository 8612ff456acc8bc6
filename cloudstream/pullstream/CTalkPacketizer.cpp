/*
 * Wraps talk frames in FLV audio tag bodies and sends each as one RTMP audio message. Send fixes
 * the time base, sends the header message until one attempt succeeds, then sends the frame. Both
 * builders write into the same place in m_buffer, and SendBody transmits from there, so a body has
 * to go out before the next is built. A builder reports failure as length 0, which ends as
 * kSendFailed.
 */
#include "CTalkPacketizer.h"

#include "CorvAes.h"
#include "FlvSoundFormat.h"

#include <librtmp/rtmp.h>

#include <cstring>

namespace {

// High nibble 10 is AAC; FLV fixes the low nibble at 0xF for AAC, whatever the real rate and
// channels.
constexpr uint8_t kAacTagHeader = 0xAF;

} // namespace

int CTalkPacketizer::Send(RTMP* rtmp, const uint8_t* data, int len, uint32_t time_ms)
{
    if (!data || len <= 0)
        return kNoData;
    if (m_config.baseTime == 0)
        m_config.baseTime = time_ms;
    // With base 5000, a frame at 5040 goes out as 40. An earlier one is dropped but reported as
    // sent, since the unsigned subtraction below would wrap.
    if (time_ms < m_config.baseTime)
        return kSent;
    const uint32_t relative_ms = time_ms - m_config.baseTime;
    if (m_config.soundFormat != kFlvSoundFormatAlaw && m_config.soundFormat != kFlvSoundFormatAac)
        return kFormatNotSupported;

    if (!m_bHeaderSent) {
        const int headerLen = BuildHeaderMessage();
        const int result = SendBody(rtmp, headerLen, relative_ms);
        if (result != kSent)
            return result;
        // Set only after success, so a failed header is tried again with the next frame.
        m_bHeaderSent = true;
    }
    const int bodyLen = BuildFrame(data, len);
    if (bodyLen <= 0)
        return kSendFailed;
    return SendBody(rtmp, bodyLen, relative_ms);
}

int CTalkPacketizer::BuildHeaderMessage()
{
    uint8_t* body = m_buffer + kReservedBytes;
    int len = 0;
    uint8_t padding = 0;
    if (m_config.soundFormat == kFlvSoundFormatAlaw) {
        body[0] = static_cast<uint8_t>(m_config.soundFormat << 4 | m_config.soundRate << 2 | m_config.soundSize << 1 |
                                       m_config.soundType);
        body[1] = 0x00;
        body[2] = static_cast<uint8_t>(m_config.samplingIndex << 4);
        body[3] = 0x00;
        len = 4;
        padding = 0x0C;
    } else {
        const int channelConfig = m_config.soundType + 1;
        body[0] = kAacTagHeader;
        body[1] = 0x00;
        // AudioSpecificConfig of AAC-LC, then a sync extension stating that no SBR is present.
        body[2] = static_cast<uint8_t>(0x10 | m_config.samplingIndex >> 1);
        // The sampling index straddles two bytes: index 11 in mono gives 0x15 and 0x88.
        body[3] = static_cast<uint8_t>((m_config.samplingIndex & 1) << 7 | channelConfig << 3);
        body[4] = 0x56;
        body[5] = 0xE5;
        body[6] = 0x00;
        len = 7;
        padding = 0x09;
    }
    if (!m_config.encrypted)
        return len;
    // The padding values are PKCS#7 counts: 16 - 4 = 12 and 16 - 7 = 9.
    memset(body + len, padding, 16 - len);
    return CorvAesCbcEncrypt(m_config.key, m_config.iv, body, 16) ? 16 : 0;
}

int CTalkPacketizer::BuildFrame(const uint8_t* data, int len)
{
    uint8_t* body = m_buffer + kReservedBytes;
    if (m_config.soundFormat == kFlvSoundFormatAac) {
        if (len + 2 > kMaxBodyBytes)
            return 0;
        body[0] = kAacTagHeader;
        body[1] = 0x01;
        memcpy(body + 2, data, len);
        return len + 2;
    }
    const int plainLen = len + 2;
    // PKCS#7 adds 1 to 16 bytes: 160 data bytes make 162, plus 14 is 176. An exact multiple of 16
    // gains a whole block.
    const int padding = m_config.encrypted ? 16 - plainLen % 16 : 0;
    if (plainLen + padding > kMaxBodyBytes)
        return 0;
    body[0] = static_cast<uint8_t>(m_config.soundFormat << 4 | m_config.soundRate << 2 | m_config.soundSize << 1 |
                                   m_config.soundType);
    body[1] = 0x01;
    memcpy(body + 2, data, len);
    if (!m_config.encrypted)
        return plainLen;
    memset(body + plainLen, padding, padding);
    return CorvAesCbcEncrypt(m_config.key, m_config.iv, body, plainLen + padding) ? plainLen + padding : 0;
}

int CTalkPacketizer::SendBody(RTMP* rtmp, int bodyLen, uint32_t time_ms)
{
    if (bodyLen <= 0)
        return kSendFailed;
    if (!rtmp || !RTMP_IsConnected(rtmp))
        return kSocketClosed;
    RTMPPacket packet;
    memset(&packet, 0, sizeof(packet));
    packet.m_nChannel = 0x04;
    packet.m_headerType = RTMP_PACKET_SIZE_LARGE;
    packet.m_packetType = RTMP_PACKET_TYPE_AUDIO;
    packet.m_nTimeStamp = time_ms;
    packet.m_nInfoField2 = rtmp->m_stream_id;
    packet.m_hasAbsTimestamp = 0;
    // librtmp writes the chunk header into the bytes just before m_body, which is what
    // kReservedBytes is for.
    packet.m_body = reinterpret_cast<char*>(m_buffer + kReservedBytes);
    packet.m_nBodySize = static_cast<uint32_t>(bodyLen);
    return RTMP_SendPacket(rtmp, &packet, TRUE) ? kSent : kSendFailed;
}
