#pragma once

#include <cstdint>

struct RTMP;

// The talk format of one packetizer.
struct CorvTalkConfig
{
    int32_t absoluteTime = 0; // 0: times relative to the first frame
    uint32_t baseTime = 0;    // time of the first talk frame; 0 = not yet known
    int32_t soundFormat = 0;  // FLV sound format: 7 G.711 A-law, 10 AAC; 0 until configured
    int32_t soundRate = 0;
    int32_t samplingIndex = 0; // MPEG-4 index: 11 for 8000 Hz, 8 for 16000 Hz
    int32_t soundSize = 0;     // 0 8-bit, 1 16-bit
    int32_t soundType = 0;     // 0 mono, 1 stereo
    int32_t encrypted = 0;
    uint8_t iv[16] = {};
    uint8_t key[16] = {};
};

// Turns talk frames into RTMP audio messages for the device: the format message (G.711) or
// sequence header (AAC) once, then one message per frame, encrypted when the unit is keyed.
// The caller holds the unit's RTMP lock.
class CTalkPacketizer
{
public:
    static constexpr int kReservedBytes = 32;
    static constexpr int kMaxBodyBytes = 8192;

    enum Result { kSent = 0, kNoData = -1, kSocketClosed = -4, kFormatNotSupported = -5, kSendFailed = -6 };

    void Configure(const CorvTalkConfig& config) { m_config = config; }
    const CorvTalkConfig& Config() const { return m_config; }
    // Sends on the unit's current connection.
    int Send(RTMP* rtmp, const uint8_t* data, int len, uint32_t time_ms);

private:
    // Builds the body at m_buffer + kReservedBytes; its length, 0 when it would not fit.
    int BuildHeaderMessage();
    int BuildFrame(const uint8_t* data, int len);
    int SendBody(RTMP* rtmp, int bodyLen, uint32_t time_ms);

    CorvTalkConfig m_config;
    bool m_bHeaderSent = false;
    uint8_t m_buffer[kReservedBytes + kMaxBodyBytes] = {};
};
