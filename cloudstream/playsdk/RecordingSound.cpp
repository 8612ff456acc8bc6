#include "RecordingSound.h"

#include "Mp4Writer.h"

#include <algorithm>

namespace {

constexpr int kSilenceBytes = 4096;

uint64_t BytesHash(const uint8_t* data, int size)
{
    uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (int i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 1099511628211ull;
    return hash;
}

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
    if (m_started && !m_awaitingRebase && writer)
        Place(Kept{std::vector<uint8_t>(pcm, pcm + size), time_ms, rate, channels, true}, *writer);
}

void RecordingSound::Keep(const uint8_t* pcm, int size, uint64_t time_ms, int rate, int channels, uint64_t picture_ms)
{
    m_kept.push_back(Kept{std::vector<uint8_t>(pcm, pcm + size), time_ms, rate, channels, false});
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
    m_pictureOut_ms = 0;
    WriteKept(writer);
}

void RecordingSound::WriteKept(Mp4Writer& writer)
{
    for (const Kept& kept : m_kept)
        Place(kept, writer);
}

void RecordingSound::PicturesTo(uint64_t out_ms, Mp4Writer& writer)
{
    m_pictureOut_ms = std::max(m_pictureOut_ms, out_ms);
    while (!m_waiting.empty() && m_waiting.front().place_ms <= m_pictureOut_ms + kAheadOfPictures_ms)
        WriteOldestWaiting(writer);
}

void RecordingSound::WriteOldestWaiting(Mp4Writer& writer)
{
    const Kept oldest = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_waiting_ms -= Duration_ms(oldest.pcm.size(), oldest.rate, oldest.channels);
    Write(oldest, writer);
}

void RecordingSound::Flush(Mp4Writer& writer)
{
    // The file ends with its last picture: sound handed out ahead of the pictures (a caller that
    // takes it all at once) stays out, and the tracks end together.
    PicturesTo(m_pictureOut_ms, writer);
    m_waiting.clear();
    m_waiting_ms = 0;
}

bool RecordingSound::FormatAt(uint64_t time_ms, int& rate, int& channels) const
{
    if (m_kept.empty())
        return false;
    const Kept* found = &m_kept.back();
    for (const Kept& kept : m_kept) {
        if (kept.time_ms + Duration_ms(kept.pcm.size(), kept.rate, kept.channels) > time_ms) {
            found = &kept;
            break;
        }
    }
    rate = found->rate;
    channels = found->channels;
    return true;
}

void RecordingSound::EndRecording()
{
    m_started = false;
    m_lost = false;
    m_converter.Reset();
    m_flowing = false;
    m_awaitingRebase = false;
    m_placed = false;
    m_waiting.clear();
    m_waiting_ms = 0;
}

void RecordingSound::ForgetKept()
{
    m_kept.clear();
    m_kept_ms = 0;
    if (m_started)
        m_awaitingRebase = true;
}

void RecordingSound::Rebase(uint64_t time_ms, uint64_t out_ms, Mp4Writer& writer)
{
    if (!m_started)
        return;
    m_waiting.clear();
    m_waiting_ms = 0;
    m_awaitingRebase = false;
    m_base_ms = time_ms;
    m_baseOut_ms = out_ms;
    m_placed = true;
    m_floor_ms = time_ms;
    m_last_ms = 0; // the new position's times may lie before the old one's
    m_lastDuration_ms = 0;
    m_pictureOut_ms = out_ms;
    WriteKept(writer);
}

uint64_t RecordingSound::PlaceOf(uint64_t time_ms) const
{
    if (!m_flowing && !m_placed)
        return time_ms >= m_origin_ms && time_ms < m_origin_ms + kTimeJumpMs ? time_ms - m_origin_ms : 0;
    if (time_ms >= m_base_ms)
        return m_baseOut_ms + (time_ms - m_base_ms);
    return m_baseOut_ms > m_base_ms - time_ms ? m_baseOut_ms - (m_base_ms - time_ms) : 0;
}

uint64_t RecordingSound::WrittenEnd_ms() const
{
    return m_startOut_ms + static_cast<uint64_t>(m_samples) * 1000 / static_cast<uint64_t>(m_rate);
}

uint64_t RecordingSound::PlaceInLine(const Kept& buffer) const
{
    if (m_waiting.empty())
        return m_flowing && JumpsFromWritten(buffer.time_ms) ? WrittenEnd_ms() : PlaceOf(buffer.time_ms);
    const Kept& previous = m_waiting.back();
    const uint64_t duration_ms = Duration_ms(previous.pcm.size(), previous.rate, previous.channels);
    if (IsSoundJump(previous.time_ms, duration_ms, buffer.time_ms))
        return previous.place_ms + duration_ms;
    if (buffer.time_ms < previous.time_ms) // overlapping it
        return previous.place_ms - std::min(previous.place_ms, previous.time_ms - buffer.time_ms);
    return previous.place_ms + (buffer.time_ms - previous.time_ms);
}

bool RecordingSound::OverlapsLast(uint64_t previous_ms, uint64_t next_ms)
{
    return next_ms < previous_ms && next_ms + kLongestOverlap_ms >= previous_ms;
}

bool RecordingSound::IsSoundJump(uint64_t previous_ms, uint64_t length_ms, uint64_t next_ms)
{
    return !OverlapsLast(previous_ms, next_ms) && IsTimeJump(previous_ms, length_ms, next_ms);
}

bool RecordingSound::JumpsFromWritten(uint64_t time_ms) const
{
    const uint64_t writtenEnd_ms = WrittenEnd_ms();
    // Where the written sound ends on the stream's clock.
    const uint64_t end_ms = m_base_ms + (writtenEnd_ms > m_baseOut_ms ? writtenEnd_ms - m_baseOut_ms : 0);
    return (time_ms < m_last_ms && !OverlapsLast(m_last_ms, time_ms)) || time_ms >= end_ms + kTimeJumpMs;
}

void RecordingSound::Place(const Kept& buffer, Mp4Writer& writer)
{
    if (!m_waitsForPictures) {
        Write(buffer, writer);
        return;
    }
    const uint64_t place_ms = PlaceInLine(buffer);
    if (m_waiting.empty() && place_ms <= m_pictureOut_ms + kAheadOfPictures_ms) {
        Write(buffer, writer);
        return;
    }
    m_waiting.push_back(buffer);
    m_waiting.back().place_ms = place_ms;
    m_waiting_ms += Duration_ms(buffer.pcm.size(), buffer.rate, buffer.channels);
    // Pictures that do not come (a stream without them now): the sound goes in all the same.
    while (m_waiting_ms > kLongestKept_ms)
        WriteOldestWaiting(writer);
}

void RecordingSound::Write(const Kept& buffer, Mp4Writer& writer)
{
    Write(buffer.pcm.data(), static_cast<int>(buffer.pcm.size()), buffer.time_ms, buffer.rate, buffer.channels,
          buffer.fresh, writer);
}

void RecordingSound::Write(const uint8_t* pcm, int size, uint64_t time_ms, int rate, int channels, bool fresh,
                           Mp4Writer& writer)
{
    if (rate != writer.pcmRate() || channels != writer.pcmChannels() || m_converter.active()) {
        // Written unconverted, it was taken for the track's format: played too fast or too slow,
        // and the track ran seconds past the pictures.
        int converted = 0;
        if (!m_converter.Convert(pcm, size, rate, channels, writer.pcmRate(), writer.pcmChannels(), m_converted,
                                 converted)) {
            m_lost = true;
            return;
        }
        pcm = m_converted.data();
        size = converted;
        rate = writer.pcmRate();
        channels = writer.pcmChannels();
        if (size <= 0)
            return;
    }
    const int sampleBytes = channels * 2;
    // Stamps that stand still or crawl (all 0, or far slower than the sound) say nothing of where
    // the sound goes: it runs on from where the sound written ends, as over a jump.
    const uint64_t stamp_ms = time_ms;
    const uint64_t hash = BytesHash(pcm, size);
    const bool lagging = LagsBehindItsSound(stamp_ms, hash);
    const bool jumps = m_flowing && JumpsFromWritten(stamp_ms);
    NoteLast(stamp_ms, Duration_ms(static_cast<size_t>(size), rate, channels), hash);
    if (!m_flowing && !m_placed) {
        // Sound far after the first picture, or far before it though it came after it, is on a
        // clock of its own: it starts with the file.
        const bool ownClock = time_ms >= m_origin_ms + kTimeJumpMs || (fresh && time_ms + kTimeJumpMs <= m_origin_ms);
        m_base_ms = ownClock ? time_ms : m_origin_ms;
        m_baseOut_ms = 0;
        m_floor_ms = m_base_ms;
    }
    if (m_flowing && (lagging || jumps)) {
        // A new time line: the sound runs on from where it ends.
        m_base_ms = time_ms;
        m_baseOut_ms = WrittenEnd_ms();
        m_floor_ms = time_ms;
    } else if (lagging) {
        time_ms = std::max(time_ms, m_floor_ms); // nothing written yet: it begins with the pictures
    }
    // Only the part from the first picture on (of the recording, or of a seek's position) belongs
    // to the file.
    if (time_ms < m_floor_ms) {
        const uint64_t skipped = (m_floor_ms - time_ms) * static_cast<uint64_t>(rate) / 1000 * sampleBytes;
        if (skipped >= static_cast<uint64_t>(size))
            return;
        pcm += skipped;
        size -= static_cast<int>(skipped);
        time_ms = m_floor_ms;
    }
    if (!m_flowing) {
        m_startOut_ms = m_baseOut_ms + (time_ms - m_base_ms);
        writer.StartPcmAt(m_startOut_ms);
        m_flowing = true;
        m_placed = false;
        m_samples = 0;
        m_rate = rate;
    } else {
        // Where the buffer goes, in samples of the written sound.
        const int64_t at = (static_cast<int64_t>(m_baseOut_ms) + static_cast<int64_t>(time_ms - m_base_ms) -
                            static_cast<int64_t>(m_startOut_ms)) *
                           m_rate / 1000;
        const int64_t slack = static_cast<int64_t>(kSlack_ms) * m_rate / 1000;
        if (at > m_samples + slack) {
            WriteSilence(at - m_samples, channels, writer);
        } else if (at + slack < m_samples) {
            const int64_t skipped = (m_samples - at) * sampleBytes;
            if (skipped >= size)
                return;
            pcm += skipped;
            size -= static_cast<int>(skipped);
        }
    }
    writer.AddPcm(pcm, size);
    m_samples += size / sampleBytes;
}

bool RecordingSound::Lags(uint64_t time_ms) const
{
    return time_ms >= m_last_ms && time_ms - m_last_ms < m_lastDuration_ms / 2;
}

bool RecordingSound::LagsBehindItsSound(uint64_t time_ms, uint64_t hash) const
{
    // A buffer the same as the last one, at about its time, is the same sound over again, unless
    // the stamps lagged before it too (a silence whose stamps stand still).
    return Lags(time_ms) && (hash != m_lastHash || m_lastLagged);
}

void RecordingSound::NoteLast(uint64_t time_ms, uint64_t duration_ms, uint64_t hash)
{
    m_lastLagged = Lags(time_ms);
    m_last_ms = time_ms;
    m_lastDuration_ms = duration_ms;
    m_lastHash = hash;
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
