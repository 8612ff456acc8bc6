/*
 * Builds an AMF0 command body in a stack buffer and hands it to librtmp as an invoke packet. Each
 * encoder takes the write position and returns the next one, or null when its value does not fit,
 * so a failure anywhere carries down to one check before the end marker.
 */
#include "RtmpStatusCommand.h"

#include <librtmp/amf.h>
#include <librtmp/rtmp.h>

#include <cstring>

namespace {

// The AVal points at the caller's characters without copying them, so they must outlive its use.
AVal Text(const char* text, int len)
{
    AVal value;
    value.av_val = const_cast<char*>(text);
    value.av_len = len;
    return value;
}

AVal Text(const char* text)
{
    return Text(text, static_cast<int>(strlen(text)));
}

} // namespace

int SendStatusCommand(RTMP* rtmp, const char* code, int codeLen, bool withAudioType)
{
    if (!rtmp || !code || codeLen <= 0)
        return -1;
    char buffer[1024] = {};
    // RTMP_SendPacket writes the packet header into the bytes just before the body, so that room
    // must stay free.
    char* const body = buffer + RTMP_MAX_HEADER_SIZE;
    char* const end = buffer + sizeof(buffer);
    const AVal onStatus = Text("onStatus");
    const AVal level = Text("level");
    const AVal status = Text("status");
    const AVal codeName = Text("code");
    const AVal codeValue = Text(code, codeLen);
    const AVal description = Text("description");
    const AVal desc = Text("desc");
    const AVal audioType = Text("audio_type");
    const AVal one = Text("1");

    char* out = AMF_EncodeString(body, end, &onStatus);
    out = out ? AMF_EncodeNumber(out, end, ++rtmp->m_numInvokes) : nullptr;
    if (out && out < end)
        *out++ = AMF_NULL;
    if (out && out < end)
        *out++ = AMF_OBJECT;
    out = out ? AMF_EncodeNamedString(out, end, &level, &status) : nullptr;
    out = out ? AMF_EncodeNamedString(out, end, &codeName, &codeValue) : nullptr;
    out = out ? AMF_EncodeNamedString(out, end, &description, &desc) : nullptr;
    if (withAudioType)
        out = out ? AMF_EncodeNamedString(out, end, &audioType, &one) : nullptr;
    // The object closes with an empty name (two zero bytes) and the end marker: three bytes. A
    // code too long for the buffer ends here as well.
    if (!out || end - out < 3)
        return -1;
    *out++ = 0;
    *out++ = 0;
    *out++ = AMF_OBJECT_END;

    RTMPPacket packet;
    memset(&packet, 0, sizeof(packet));
    packet.m_nChannel = 0x03;
    packet.m_headerType = RTMP_PACKET_SIZE_MEDIUM;
    packet.m_packetType = RTMP_PACKET_TYPE_INVOKE;
    packet.m_nTimeStamp = 0;
    packet.m_nInfoField2 = 0;
    packet.m_hasAbsTimestamp = 0;
    packet.m_body = body;
    packet.m_nBodySize = static_cast<uint32_t>(out - body);
    return RTMP_SendPacket(rtmp, &packet, TRUE) ? 0 : -6;
}
