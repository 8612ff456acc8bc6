#include "RecordingSound.h"

#include "Mp4Writer.h"

namespace {

uint64_t Duration_ms(int size, int rate, int channels)
{
    return static_cast<uint64_t>(size) / (static_cast<uint64_t>(channels) * 2) * 1000 / static_cast<uint64_t>(rate);
}

} // namespace

void RecordingSound::Add(const uint8_t* pcm, int size, uint64_t time_ms, int rate, int channels, Mp4Writer& writer)
{
    if (!pcm || size <= 0 || rate <= 0 || channels <= 0)
        return;
    if (m_started) {
        Write(pcm, size, time_ms, rate, channels, writer);
        return;
    }
    m_waiting.push_back(Waiting{std::vector<uint8_t>(pcm, pcm + size), time_ms, rate, channels});
    m_waiting_ms += Duration_ms(size, rate, channels);
    while (m_waiting_ms > kLongestWait_ms && !m_waiting.empty()) {
        const Waiting& oldest = m_waiting.front();
        m_waiting_ms -= Duration_ms(static_cast<int>(oldest.pcm.size()), oldest.rate, oldest.channels);
        m_waiting.pop_front();
    }
}

void RecordingSound::Start(uint64_t time_ms, Mp4Writer& writer)
{
    m_started = true;
    m_origin_ms = time_ms;
    for (const Waiting& waiting : m_waiting)
        Write(waiting.pcm.data(), static_cast<int>(waiting.pcm.size()), waiting.time_ms, waiting.rate, waiting.channels,
              writer);
    m_waiting.clear();
    m_waiting_ms = 0;
}

void RecordingSound::Write(const uint8_t* pcm, int size, uint64_t time_ms, int rate, int channels, Mp4Writer& writer)
{
    if (!m_flowing) {
        if (time_ms < m_origin_ms) {
            // Only the part from the first picture on belongs to the file.
            const int sampleBytes = channels * 2;
            const uint64_t skipped = (m_origin_ms - time_ms) * static_cast<uint64_t>(rate) / 1000 * sampleBytes;
            if (skipped >= static_cast<uint64_t>(size))
                return;
            pcm += skipped;
            size -= static_cast<int>(skipped);
            time_ms = m_origin_ms;
        }
        writer.StartPcmAt(time_ms - m_origin_ms);
        m_flowing = true;
    }
    writer.AddPcm(pcm, size);
}
