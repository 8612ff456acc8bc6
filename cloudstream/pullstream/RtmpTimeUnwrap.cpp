/*
 * Extends wrapping stamps to 64 bits by adding the start of the current lap to each one.
 */
#include "RtmpTimeUnwrap.h"

uint64_t RtmpTimeUnwrap::Unwrap(uint32_t stamp_ms)
{
    if (!m_started) {
        m_started = true;
        m_last_ms = stamp_ms;
        return stamp_ms;
    }
    if (stamp_ms < m_last_ms && m_last_ms - stamp_ms > kWrapStep_ms) {
        // A writer of 31 bits wraps below 2^31, one of 32 bits after it.
        m_lastLap_ms = m_lap_ms;
        // A last stamp of 2147483000 followed by 40 adds 2^31, giving 2147483688.
        m_lap_ms += m_last_ms < kWrap31_ms ? kWrap31_ms : kWrap32_ms;
        m_last_ms = stamp_ms;
        return m_lap_ms + stamp_ms;
    }
    // The state stays as it is here: taking this stamp as the last would make the next one look
    // like another wrap.
    if (stamp_ms > m_last_ms && stamp_ms - m_last_ms > kWrapStep_ms && m_lap_ms > 0)
        return m_lastLap_ms + stamp_ms; // sent before the wrap, received after it (the other track)
    m_last_ms = stamp_ms;
    return m_lap_ms + stamp_ms;
}

uint64_t RtmpTimeUnwrap::NearestTime(uint64_t clock_ms, uint64_t modulus, uint64_t near_ms)
{
    // With modulus 16, near 33 and clock 15 this is 47; one lap less, 31, is nearer and wins.
    const uint64_t sameLap_ms = near_ms - near_ms % modulus + clock_ms % modulus;
    const auto distance = [near_ms](uint64_t time_ms) {
        return time_ms > near_ms ? time_ms - near_ms : near_ms - time_ms;
    };
    uint64_t nearest_ms = sameLap_ms;
    if (sameLap_ms >= modulus && distance(sameLap_ms - modulus) < distance(nearest_ms))
        nearest_ms = sameLap_ms - modulus;
    if (distance(sameLap_ms + modulus) < distance(nearest_ms))
        nearest_ms = sameLap_ms + modulus;
    return nearest_ms;
}
