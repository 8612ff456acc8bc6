#pragma once

#include <cstdint>

// RTMP time stamps are 32-bit milliseconds, and FFmpeg's FLV writer keeps only 31 bits of them,
// so a stream live for 49.7 days (or 24.8) starts again at 0. Unwrapped, its time goes on. Used
// by one stream unit's receiving thread, for the sound and the pictures of its connections.
class RtmpTimeUnwrap
{
public:
    // A step back further than this is a wrap: nothing else moves a stream's clock back by days.
    static constexpr uint32_t kWrapStep_ms = 1u << 30;

    uint64_t Unwrap(uint32_t stamp_ms);
    // The time of a position on the callers' clock, which counts modulo 2^31: of the times it may
    // name, the one nearest the stream's latest.
    uint64_t TimeOf(int position_ms) const;

private:
    bool m_started = false;
    uint32_t m_last_ms = 0;    // the last stamp of the current lap
    uint64_t m_lap_ms = 0;     // the time at which the current lap's stamps start
    uint64_t m_lastLap_ms = 0; // the previous lap's, for a late stamp from before the wrap
};
