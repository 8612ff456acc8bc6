#pragma once

#include "PeerConnectionSdk.h"

#include <cstdint>

// The wire between the stand-in and the P2P service or a device (README.md): after the hello
// line, messages of a 1-byte type, a 4-byte big-endian length and the payload.
namespace PeerConnWire {

constexpr char kFrame = 'F'; // the frame header below, then the frame's bytes
constexpr char kText = 'T';  // a control text for the device
constexpr uint32_t kMaxPayloadBytes = 8 * 1024 * 1024;

// Frame header, big-endian int32 each: kind, frame type, codec, bits, rate, channels, then the
// 64-bit time stamp.
constexpr int kFrameHeaderBytes = 6 * 4 + 8;

inline uint32_t Be32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

// The frame of an 'F' message's payload: its fields, and its bytes left in the payload. False
// when the payload is shorter than the frame header.
inline bool DecodeFrame(uint8_t* payload, uint32_t length, PeerConnFrame& frame)
{
    if (length < static_cast<uint32_t>(kFrameHeaderBytes) || length > kMaxPayloadBytes)
        return false;
    const uint8_t* p = payload;
    frame.kind = static_cast<int32_t>(Be32(p));
    frame.frameType = static_cast<int32_t>(Be32(p + 4));
    frame.codec = static_cast<int32_t>(Be32(p + 8));
    frame.bitsPerSample = static_cast<int32_t>(Be32(p + 12));
    frame.samplesPerSec = static_cast<int32_t>(Be32(p + 16));
    frame.channels = static_cast<int32_t>(Be32(p + 20));
    frame.timeStamp = static_cast<uint64_t>(Be32(p + 24)) << 32 | Be32(p + 28);
    frame.data = payload + kFrameHeaderBytes;
    frame.length = static_cast<int32_t>(length - kFrameHeaderBytes);
    return true;
}

} // namespace PeerConnWire
