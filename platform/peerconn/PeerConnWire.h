#pragma once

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

} // namespace PeerConnWire
