/*
 * Measures the server's sending and turns it into the buffer length to tell it. Received keeps the
 * position, the message count and the arrival tick; Steer derives a length from them and remembers
 * it as told. Restart only sets a flag: the next message discards the old measurements, and until
 * then Steer and SilentPastTheWrap answer false.
 */
#include "RecordingPacer.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Messages over a span shorter than this tell nothing of their rate yet.
constexpr uint64_t kRateSpan_ms = 500;
constexpr uint64_t kStampWrap_ms = uint64_t{1} << 32;

} // namespace

void RecordingPacer::Restart()
{
    m_bRestartPending = true;
    m_nTold_ms = 0;
}

void RecordingPacer::Received(uint64_t now_ms, uint64_t time_ms, uint32_t stamp_ms)
{
    if (m_bRestartPending) {
        m_bRestartPending = false;
        m_nStartTick_ms = now_ms;
        m_nStartTime_ms = time_ms;
        m_nReceived_ms = 0;
        m_nMessages = 0;
    }
    if (m_nMessages == 0 || time_ms >= m_nReceived_ms) {
        m_nReceived_ms = time_ms;
        // A stamp of 4294967000 at time 5000 has 296 ms left, so the wrap lies at 5296.
        m_nNextWrap_ms = time_ms + (kStampWrap_ms - stamp_ms);
    }
    ++m_nMessages;
    m_nLatestTick_ms = now_ms;
}

bool RecordingPacer::Steer(uint64_t now_ms, uint64_t lead_ms, uint32_t* length_ms)
{
    if (m_bRestartPending)
        return false;
    const uint64_t span_ms = m_nReceived_ms - m_nStartTime_ms;
    if (span_ms >= kRateSpan_ms) {
        // With 200 messages over 4000 ms, 128 of them span 2560 ms; less the server's extra
        // second, the lead is capped at 1560.
        const uint64_t fitting_ms = kMessagesAhead * span_ms / m_nMessages;
        lead_ms = std::min(lead_ms, fitting_ms > kServerExtra_ms ? fitting_ms - kServerExtra_ms : 0);
    }
    // Where the server's own clock stands: it started at its first message.
    const uint64_t serverClock_ms = m_nStartTime_ms + (now_ms - m_nStartTick_ms);
    const uint64_t wrapLimit_ms = m_nNextWrap_ms > kWrapMargin_ms ? m_nNextWrap_ms - kWrapMargin_ms : 0;
    const uint64_t wanted_ms = std::min(m_nReceived_ms + lead_ms, wrapLimit_ms);
    const uint64_t floor_ms = serverClock_ms + kServerExtra_ms;
    // Started at 0 and running for 3000 ms, with 10000 received and a lead of 2000: 12000 - 4000
    // tells 8000.
    const uint64_t length = wanted_ms > floor_ms ? wanted_ms - floor_ms : 0;
    const uint64_t change = length > m_nTold_ms ? length - m_nTold_ms : m_nTold_ms - length;
    if (change < kStep_ms)
        return false;
    m_nTold_ms = length;
    *length_ms = static_cast<uint32_t>(std::min<uint64_t>(length, std::numeric_limits<int32_t>::max()));
    return true;
}

bool RecordingPacer::SilentPastTheWrap(uint64_t now_ms) const
{
    return !m_bRestartPending && now_ms - m_nLatestTick_ms > m_nNextWrap_ms - m_nReceived_ms;
}
