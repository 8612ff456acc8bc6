#pragma once

#include <cstdint>
#include <deque>
#include <vector>

// The video samples of a recording that wait before they are written, in decode order. With
// B-frames a picture arrives after pictures shown later than it; a sample is written once every
// picture shown before it has arrived, which is when a sample decoded at or after its time has
// (no picture is decoded after it is shown). At a cut (a seek, a stop while pictures still come)
// what waits is written as far as its pictures follow the last one written without a gap, in
// decode order; the rest is dropped: written, it would leave a picture missing among the last
// ones, one shown before them that never arrived.
//
// Threads: whoever holds the recording's lock.
class Mp4VideoTail
{
public:
    // Samples wait at most this many: a stream whose decode times never catch up (broken ones)
    // is written as it comes.
    static constexpr int kMaxWaiting = 32;

    struct Sample
    {
        std::vector<uint8_t> bytes;
        uint64_t time_ms = 0;   // shown, on the file's clock
        uint64_t decode_ms = 0; // decoded
        bool key = false;
        std::vector<uint8_t> parameterSets; // a key picture's, length-prefixed
    };

    void Push(const uint8_t* bytes, int size, uint64_t time_ms, uint64_t decode_ms, bool key,
              std::vector<uint8_t> parameterSets = {});
    // The oldest sample when every picture shown before it has arrived.
    bool PopReady(Sample& sample);
    // Every picture has arrived (the end of the stream): the oldest sample, whatever it waits for.
    bool PopAny(Sample& sample);
    // At a cut: the samples that follow the last one written without a gap are left to PopAny;
    // the rest is dropped, and what is pushed next begins a new run. The number dropped.
    int Cut();
    int Waiting() const { return static_cast<int>(m_samples.size()); }

private:
    // The first count samples' pictures follow the last written one without a gap.
    bool Gapless(size_t count) const;

    std::deque<Sample> m_samples;
    bool m_anyDecoded = false;
    uint64_t m_latestDecode_ms = 0;
    bool m_anyWritten = false;
    uint64_t m_lastWritten_ms = 0; // the latest picture written, shown at
    uint64_t m_step_ms = 0;        // between pictures, the least seen; 0 until known
    bool m_newRun = false;         // a cut was made: the next push begins another run
    bool m_anyPushed = false;
    uint64_t m_lastPushed_ms = 0;
};
