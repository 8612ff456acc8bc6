#pragma once

#include "PcmConverter.h"
#include "StreamTimeLine.h"

#include <cstdint>
#include <deque>
#include <vector>

class Mp4Writer;

// The sound of a player's MP4 recordings, placed on the pictures' clock by its own time stamps
// (sound and pictures carry the stream's times). Sound comes ahead of its pictures: a live
// stream's as it comes in, a recording's (read ahead of playback) as the player hands it out,
// often long before its picture is shown and before a recording starts. So the sound from the
// current picture on is kept, and a recording takes it from its first picture on: what lies
// before that picture is left out, the rest starts where its time stamp puts it. From there each
// buffer goes where its time stamp puts it: a gap in the sound becomes silence, sound over what
// was written is left out, and a jump of the time stamps (back, or forward past a hole of
// kTimeJumpMs or more, as the pictures take it) is no gap: the sound runs on. A small step back
// (kLongestOverlap_ms) is no jump but sound over what was written. Sound whose times lie
// kTimeJumpMs or more from the pictures' is on a clock of its own and starts with the file.
//
// A recording's sound (one that may be seeked in) is written no further than kAheadOfPictures_ms
// past the latest picture recorded; what lies further waits for its pictures. So when a seek
// resets the player, the sound of the old position ends with its pictures, and the new
// position's pictures, placed after them (Rebase), take their sound with them.
//
// The file's sound track keeps one format, the sound's at the recording's first picture
// (FormatAt); sound of another rate or other channels (a stream whose sound changes on the way)
// is converted to it. Used under the decode graph's MP4 lock, one per player.
class RecordingSound
{
public:
    // Sound is kept at most this long; the oldest goes first. As long may wait for pictures.
    static constexpr uint64_t kLongestKept_ms = 20000;
    // Sound ending this long before the current picture is no longer kept: a recording starts
    // at a later key frame (B-frames are shown at most this much after they are decoded).
    static constexpr uint64_t kKeptBeforePicture_ms = 1000;
    // A buffer starting this much or less away from where the written sound ends runs on from
    // there: time stamps rounded to whole ms, and a little jitter, are not gaps.
    static constexpr uint64_t kSlack_ms = 20;
    // Sound starting this far past the latest picture recorded waits for pictures: a picture's
    // length.
    static constexpr uint64_t kAheadOfPictures_ms = 40;
    // A buffer stamped back from the last one by this much or less overlaps it: where streams were
    // joined, each encode starts with its encoder's delay (1024 to 2112 samples, a quarter second
    // at 8 kHz) stamped before its pictures. Its place is its stamp, as the pictures' is theirs;
    // taken for a jump, it ran on from the sound written and every join shifted the sound.
    static constexpr uint64_t kLongestOverlap_ms = 300;

    // Before the first recording: whether the sound waits for its pictures (a recording's).
    void WaitForPictures(bool wait) { m_waitsForPictures = wait; }
    // 16-bit interleaved PCM of rate and channels, starting at stream time time_ms; the
    // current picture is at stream time picture_ms (0: none yet). Written to writer (may be
    // null) when its recording has its first picture.
    void Add(const uint8_t* pcm, int size, uint64_t time_ms, int rate, int channels, uint64_t picture_ms,
             Mp4Writer* writer);
    // The recording's first picture is at stream time time_ms: the sound kept from it on goes in.
    void Start(uint64_t time_ms, Mp4Writer& writer);
    bool started() const { return m_started; }
    // The latest picture recorded lies out_ms into the file (from its first picture): the sound
    // that waited for it goes in.
    void PicturesTo(uint64_t out_ms, Mp4Writer& writer);
    // The recording is about to end: the sound waiting for pictures goes in up to the latest
    // picture's, the rest stays out.
    void Flush(Mp4Writer& writer);
    // The recording ended: the next one starts afresh, from the sound kept.
    void EndRecording();
    // The format of the sound kept at stream time time_ms (the first after it, else the latest);
    // false with none kept.
    bool FormatAt(uint64_t time_ms, int& rate, int& channels) const;
    // Sound the running recording left out because it could not be converted to its track.
    bool soundLost() const { return m_lost; }
    // A reset of the player (a seek): the sound kept belongs to the old position, and a running
    // recording writes no more sound until its pictures have placed the new position.
    void ForgetKept();
    // The new position's first picture after a reset, at stream time time_ms, lies out_ms into
    // the file: the sound of the old position waiting past its pictures is left out, and the
    // sound kept since the reset goes in, in step with the new position's pictures.
    void Rebase(uint64_t time_ms, uint64_t out_ms, Mp4Writer& writer);

private:
    struct Kept
    {
        std::vector<uint8_t> pcm;
        uint64_t time_ms = 0;
        int rate = 0;
        int channels = 0;
        bool fresh = false; // added after the recording's first picture (not kept from before it)
        uint64_t place_ms = 0; // waiting: where it goes in the file
    };
    static uint64_t Duration_ms(size_t size, int rate, int channels);
    void Keep(const uint8_t* pcm, int size, uint64_t time_ms, int rate, int channels, uint64_t picture_ms);
    void WriteKept(Mp4Writer& writer);
    // Writes the buffer, or has it wait for pictures when it lies too far past them.
    void Place(const Kept& buffer, Mp4Writer& writer);
    void Write(const Kept& buffer, Mp4Writer& writer);
    void Write(const uint8_t* pcm, int size, uint64_t time_ms, int rate, int channels, bool fresh, Mp4Writer& writer);
    void WriteOldestWaiting(Mp4Writer& writer);
    // Silence of samples (per channel) into the recording.
    void WriteSilence(int64_t samples, int channels, Mp4Writer& writer);
    // Where a buffer of stream time time_ms would start in the file, from its first picture.
    uint64_t PlaceOf(uint64_t time_ms) const;
    // Where a buffer goes after the sound written and waiting: after a jump of the time stamps it
    // runs on from the sound before it.
    uint64_t PlaceInLine(const Kept& buffer) const;
    // The stamps step back by no more than kLongestOverlap_ms.
    static bool OverlapsLast(uint64_t previous_ms, uint64_t next_ms);
    // A jump as the pictures take one (see IsTimeJump), but for a buffer that overlaps the last.
    static bool IsSoundJump(uint64_t previous_ms, uint64_t length_ms, uint64_t next_ms);
    // Flowing: a buffer of stream time time_ms jumps from the sound written.
    bool JumpsFromWritten(uint64_t time_ms) const;
    // A buffer whose stamp advanced on the last buffer's by less than half that one's length.
    bool Lags(uint64_t time_ms) const;
    // A buffer (bytes of hash) that lags and is not the last buffer again: the stamps lag
    // behind the sound.
    bool LagsBehindItsSound(uint64_t time_ms, uint64_t hash) const;
    void NoteLast(uint64_t time_ms, uint64_t duration_ms, uint64_t hash);
    // Where the written sound ends in the file.
    uint64_t WrittenEnd_ms() const;

    std::deque<Kept> m_kept;
    uint64_t m_kept_ms = 0;

    // The running recording.
    bool m_started = false;
    bool m_flowing = false;        // sound has gone into the file
    bool m_awaitingRebase = false; // a reset: the new position's place is not known yet
    uint64_t m_origin_ms = 0;
    // The sound's time line: stream time m_base_ms lies at m_baseOut_ms in the file (from its first
    // picture); set by the pictures before the first sound (m_placed), else by that sound. Sound
    // before m_floor_ms (stream time) belongs to no picture of the file.
    uint64_t m_base_ms = 0;
    uint64_t m_baseOut_ms = 0;
    bool m_placed = false;
    uint64_t m_floor_ms = 0;
    // The written sound starts at m_startOut_ms in the file and holds m_samples at m_rate.
    uint64_t m_startOut_ms = 0;
    int64_t m_samples = 0;
    int m_rate = 0;
    uint64_t m_last_ms = 0; // the last buffer's time stamp, length and bytes (a hash of them)
    uint64_t m_lastDuration_ms = 0;
    uint64_t m_lastHash = 0;
    bool m_lastLagged = false;
    PcmConverter m_converter;
    std::vector<uint8_t> m_converted;
    bool m_lost = false;
    // Sound waiting for its pictures, in order; the latest picture's place in the file.
    bool m_waitsForPictures = false;
    std::deque<Kept> m_waiting;
    uint64_t m_waiting_ms = 0;
    uint64_t m_pictureOut_ms = 0;
};
