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
    // The stream's latest time; 0 before the first stamp.
    uint64_t Latest_ms() const { return m_lap_ms + m_last_ms; }

    static constexpr uint64_t kWrap31_ms = uint64_t{1} << 31;
    static constexpr uint64_t kWrap32_ms = uint64_t{1} << 32;
    // Of the times that are clock_ms modulo modulus (a power of 2), the one nearest near_ms. Any
    // thread.
    static uint64_t NearestTime(uint64_t clock_ms, uint64_t modulus, uint64_t near_ms);

private:
    bool m_started = false;
    uint32_t m_last_ms = 0;    // the last stamp of the current lap
    uint64_t m_lap_ms = 0;     // the time at which the current lap's stamps start
    uint64_t m_lastLap_ms = 0; // the previous lap's, for a late stamp from before the wrap
};
