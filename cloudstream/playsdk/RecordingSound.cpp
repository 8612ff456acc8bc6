#include "RecordingSound.h"

#include "Mp4Writer.h"

#include <algorithm>

namespace {

constexpr int kSilenceBytes = 4096;

} // namespace

uint64_t RecordingSound::Duration_ms(size_t size, int rate, int channels)
{
    return static_cast<uint64_t>(size) / (static_cast<uint64_t>(channels) * 2) * 1000 / static_cast<uint64_t>(rate);
}

void RecordingSound::Add(const uint8_t* pcm, int size, uint64_t time_ms, int rate, int channels, uint64_t picture_ms,
                         Mp4Writer* writer)
{
    if (!pcm || size <= 0 || rate <= 0 || channels <= 0)
        return;
    Keep(pcm, size, time_ms, rate, channels, picture_ms);
    if (m_started && writer)
        Write(pcm, size, time_ms, rate, channels, true, *writer);
}

void RecordingSound::Keep(const uint8_t* pcm, int size, uint64_t time_ms, int rate, int channels, uint64_t picture_ms)
{
    m_kept.push_back(Kept{std::vector<uint8_t>(pcm, pcm + size), time_ms, rate, channels});
    m_kept_ms += Duration_ms(static_cast<size_t>(size), rate, channels);
    while (!m_kept.empty()) {
        const Kept& oldest = m_kept.front();
        const uint64_t duration_ms = Duration_ms(oldest.pcm.size(), oldest.rate, oldest.channels);
        const bool passed = picture_ms > kKeptBeforePicture_ms &&
                            oldest.time_ms + duration_ms < picture_ms - kKeptBeforePicture_ms;
        if (!passed && m_kept_ms <= kLongestKept_ms)
            break;
        m_kept_ms -= duration_ms;
        m_kept.pop_front();
    }
}

void RecordingSound::Start(uint64_t time_ms, Mp4Writer& writer)
{
    m_started = true;
    m_origin_ms = time_ms;
    for (const Kept& kept : m_kept)
        Write(kept.pcm.data(), static_cast<int>(kept.pcm.size()), kept.time_ms, kept.rate, kept.channels, false,
              writer);
}

void RecordingSound::EndRecording()
{
    m_started = false;
    m_flowing = false;
}

void RecordingSound::ForgetKept()
{
    m_kept.clear();
    m_kept_ms = 0;
}

void RecordingSound::Write(const uint8_t* pcm, int size, uint64_t time_ms, int rate, int channels, bool fresh,
                           Mp4Writer& writer)
{
    const int sampleBytes = channels * 2;
    if (!m_flowing) {
        // Sound far after the first picture, or far before it though it came after it, is on a
        // clock of its own: it starts with the file.
        const bool ownClock = time_ms >= m_origin_ms + kJump_ms || (fresh && time_ms + kJump_ms <= m_origin_ms);
        if (!ownClock && time_ms < m_origin_ms) {
            // Only the part from the first picture on belongs to the file.
            const uint64_t skipped = (m_origin_ms - time_ms) * static_cast<uint64_t>(rate) / 1000 * sampleBytes;
            if (skipped >= static_cast<uint64_t>(size))
                return;
            pcm += skipped;
            size -= static_cast<int>(skipped);
            time_ms = m_origin_ms;
        }
        writer.StartPcmAt(ownClock ? 0 : time_ms - m_origin_ms);
        m_flowing = true;
        m_base_ms = time_ms;
        m_samples = 0;
        m_rate = rate;
    } else {
        const uint64_t end_ms = m_base_ms + static_cast<uint64_t>(m_samples) * 1000 / static_cast<uint64_t>(m_rate);
        if (time_ms < m_last_ms || time_ms >= end_ms + kJump_ms) {
            // A new time line: the sound runs on from where it ends.
            m_base_ms = time_ms;
            m_samples = 0;
        } else {
            const int64_t at = static_cast<int64_t>(time_ms - m_base_ms) * m_rate / 1000;
            if (time_ms > end_ms + kSlack_ms) {
                WriteSilence(at - m_samples, channels, writer);
            } else if (time_ms + kSlack_ms < end_ms) {
                const int64_t skipped = (m_samples - at) * sampleBytes;
                if (skipped >= size) {
                    m_last_ms = time_ms;
                    return;
                }
                pcm += skipped;
                size -= static_cast<int>(skipped);
            }
        }
    }
    m_last_ms = time_ms;
    writer.AddPcm(pcm, size);
    m_samples += size / sampleBytes;
}

void RecordingSound::WriteSilence(int64_t samples, int channels, Mp4Writer& writer)
{
    static const uint8_t kSilence[kSilenceBytes] = {};
    int64_t bytes = samples * channels * 2;
    m_samples += std::max<int64_t>(samples, 0);
    while (bytes > 0) {
        const int chunk = static_cast<int>(std::min<int64_t>(bytes, kSilenceBytes - kSilenceBytes % (channels * 2)));
        writer.AddPcm(kSilence, chunk);
        bytes -= chunk;
    }
}
