#include "RtmpTimeUnwrap.h"

namespace {

constexpr uint64_t kWrap31_ms = uint64_t{1} << 31;
constexpr uint64_t kWrap32_ms = uint64_t{1} << 32;

} // namespace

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
        m_lap_ms += m_last_ms < kWrap31_ms ? kWrap31_ms : kWrap32_ms;
        m_last_ms = stamp_ms;
        return m_lap_ms + stamp_ms;
    }
    if (stamp_ms > m_last_ms && stamp_ms - m_last_ms > kWrapStep_ms && m_lap_ms > 0)
        return m_lastLap_ms + stamp_ms; // sent before the wrap, received after it (the other track)
    m_last_ms = stamp_ms;
    return m_lap_ms + stamp_ms;
}

uint64_t RtmpTimeUnwrap::TimeOf(int position_ms) const
{
    const uint64_t latest_ms = m_lap_ms + m_last_ms;
    const uint64_t position = static_cast<uint64_t>(position_ms) & (kWrap31_ms - 1);
    const uint64_t sameLap_ms = latest_ms - latest_ms % kWrap31_ms + position;
    const auto distance = [latest_ms](uint64_t time_ms) {
        return time_ms > latest_ms ? time_ms - latest_ms : latest_ms - time_ms;
    };
    uint64_t nearest_ms = sameLap_ms;
    if (sameLap_ms >= kWrap31_ms && distance(sameLap_ms - kWrap31_ms) < distance(nearest_ms))
        nearest_ms = sameLap_ms - kWrap31_ms;
    if (distance(sameLap_ms + kWrap31_ms) < distance(nearest_ms))
        nearest_ms = sameLap_ms + kWrap31_ms;
    return nearest_ms;
}
