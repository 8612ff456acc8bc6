#pragma once

#include <cstdint>
#include <string>

struct HlsSegment;

// Whether a demultiplexed HLS block holds its whole segment. A transport stream cut on a packet
// boundary demultiplexes cleanly: the cut shows as a stream whose last PES is shorter than its
// header says (the demuxer flags its frames corrupt), or as media ending well before the
// segment's #EXTINF. The playlist's last segment is judged by the first alone: its #EXTINF may
// count sound or time past its last picture. No block is called short within #EXTINF's rounding
// and a few frames, and none for sound that ends early: only the span of all its media counts.
//
// Threads: the HLS thread of the client that owns it.
class HlsBlockExtent
{
public:
    // A block may end this much, and two of its frames, before its #EXTINF.
    static constexpr int64_t kShortfallAllowance_ms = 250;

    enum Stream { kVideo, kSound, kStreams };

    void Clear();
    // One media packet as demultiplexed: its span on the block's clock, whether it starts a PES
    // (the demuxer gives the PES's position with its first frame only), and its corrupt flag.
    void Add(Stream stream, int64_t start_ms, int64_t end_ms, bool startsPes, bool corrupt);
    // Empty when the block is whole; otherwise why it is not.
    std::string CutReason(const HlsSegment& segment, bool lastSegment) const;

private:
    bool m_bAny = false;
    int64_t m_nStart_ms = 0;
    int64_t m_nEnd_ms = 0;
    int64_t m_nLongestFrame_ms = 0; // of the video
    bool m_lastPesCorrupt[kStreams] = {};
};
