#pragma once

#include <cstdint>
#include <deque>
#include <vector>

class Mp4Writer;

// The sound of a recording that is read ahead of playback. It reaches the MP4 file as the player
// hands it out, which is ahead of the pictures and often before the file's first picture: until
// that picture is recorded the sound waits here. Then what lies before the picture is left out
// and the rest starts where its time stamp puts it on the pictures' clock (both carry the
// stream's own times); from there the sound runs on without gaps. Used under the decode graph's
// MP4 lock, one per recording.
class RecordingSound
{
public:
    // Sound waits for the first picture at most this long; the oldest goes first.
    static constexpr uint64_t kLongestWait_ms = 20000;

    // 16-bit interleaved PCM of rate and channels, starting at stream time time_ms.
    void Add(const uint8_t* pcm, int size, uint64_t time_ms, int rate, int channels, Mp4Writer& writer);
    // The file's first picture is shown at stream time time_ms: the sound waiting goes in.
    void Start(uint64_t time_ms, Mp4Writer& writer);
    bool started() const { return m_started; }

private:
    struct Waiting
    {
        std::vector<uint8_t> pcm;
        uint64_t time_ms = 0;
        int rate = 0;
        int channels = 0;
    };
    void Write(const uint8_t* pcm, int size, uint64_t time_ms, int rate, int channels, Mp4Writer& writer);

    bool m_started = false;
    bool m_flowing = false; // sound has gone into the file
    uint64_t m_origin_ms = 0;
    std::deque<Waiting> m_waiting;
    uint64_t m_waiting_ms = 0;
};
