/*
 * Queues recorded samples in decode order and decides when each may leave. Push appends and
 * updates the latest decode time and the smallest step between pictures, by which PopReady and Cut
 * judge. Samples leave from the front only, and PopAny notes the latest picture time handed out.
 * Cut shortens the queue from the back; what it keeps should be popped before the next Push, which
 * starts a new run.
 */
#include "Mp4VideoTail.h"

#include <algorithm>

void Mp4VideoTail::Push(const uint8_t* bytes, int size, uint64_t time_ms, uint64_t decode_ms, bool key,
                        std::vector<uint8_t> parameterSets)
{
    if (m_newRun) {
        // Another run (a new position, a new file): placed afresh.
        m_newRun = false;
        m_anyDecoded = false;
        m_anyWritten = false;
    }
    Sample sample;
    sample.bytes.assign(bytes, bytes + size);
    sample.time_ms = time_ms;
    sample.decode_ms = decode_ms;
    sample.key = key;
    sample.parameterSets = std::move(parameterSets);
    m_samples.push_back(std::move(sample));
    m_latestDecode_ms = m_anyDecoded ? std::max(m_latestDecode_ms, decode_ms) : decode_ms;
    m_anyDecoded = true;
    if (m_anyPushed && time_ms != m_lastPushed_ms) {
        // Unsigned times are subtracted the larger way round, as B-frames go back in time: 0, 120,
        // 40, 80 gives steps of 120, 80 and 40, so 40 is kept.
        const uint64_t step = time_ms > m_lastPushed_ms ? time_ms - m_lastPushed_ms : m_lastPushed_ms - time_ms;
        m_step_ms = m_step_ms == 0 ? step : std::min(m_step_ms, step);
    }
    m_anyPushed = true;
    m_lastPushed_ms = time_ms;
}

bool Mp4VideoTail::PopReady(Sample& sample)
{
    // A front sample shown at 120 waits while the latest decode time is 80 and leaves once a
    // sample decoded at 120 is pushed.
    if (m_samples.empty() || (m_samples.front().time_ms > m_latestDecode_ms && Waiting() <= kMaxWaiting))
        return false;
    return PopAny(sample);
}

bool Mp4VideoTail::PopAny(Sample& sample)
{
    if (m_samples.empty())
        return false;
    sample = std::move(m_samples.front());
    m_samples.pop_front();
    m_lastWritten_ms = m_anyWritten ? std::max(m_lastWritten_ms, sample.time_ms) : sample.time_ms;
    m_anyWritten = true;
    return true;
}

bool Mp4VideoTail::Gapless(size_t count) const
{
    std::vector<uint64_t> times;
    for (size_t i = 0; i < count; ++i)
        times.push_back(m_samples[i].time_ms);
    std::sort(times.begin(), times.end());
    // Half a step more than a step: time stamps in whole milliseconds jitter.
    const uint64_t longest_ms = m_step_ms + m_step_ms / 2;
    // Needs count of at least 1, which Cut ensures. With a step of 40 up to 60 passes: after 80
    // was written, 120 and 200 leave 80 between them and fail.
    uint64_t previous_ms = m_anyWritten ? m_lastWritten_ms : times.front();
    for (uint64_t time_ms : times) {
        if (time_ms > previous_ms + longest_ms)
            return false;
        previous_ms = std::max(previous_ms, time_ms);
    }
    return true;
}

int Mp4VideoTail::Cut()
{
    size_t kept = m_samples.size();
    // Shortened from the back, so that what stays is still an unbroken start in decode order.
    // Without a known step no gap can be judged and nothing is kept.
    while (kept > 0 && (m_step_ms == 0 || !Gapless(kept)))
        --kept;
    const int dropped = Waiting() - static_cast<int>(kept);
    m_samples.resize(kept);
    m_newRun = true;
    return dropped;
}
