#pragma once

#include <cstdint>
#include <string>

struct HlsSegment;

// Whether a demultiplexed HLS block whose body ended with its connection (no Content-Length, no
// last chunk: it may have been cut anywhere) holds its whole segment. A body whose end HTTP told
// is whole whatever its pictures' times, and is not judged here. A transport stream cut on a
// packet boundary demultiplexes cleanly: the cut shows as a stream whose last PES is shorter than
// its header says (the demuxer flags its frames corrupt), or as media ending well before the
// segment's #EXTINF. The playlist's last segment is judged by the first alone: its #EXTINF may
// count sound or time past its last picture. Media short of #EXTINF by less than its rounding, a
// few frames and the longest pause the block itself shows between its pictures is no cut (a
// camera sends fewer pictures while the scene is still); only the span of all its media counts,
// so sound running on past the pictures covers a pause at the end. Pictures alone are never
// judged by their span: a block's last picture followed by nothing is as much the start of a
// pause that the next segment ends as a cut.
//
// Threads: the HLS thread of the client that owns it.
class HlsBlockExtent
{
public:
    // A block may end this much, two of its frames and its longest pause before its #EXTINF.
    static constexpr int64_t kShortfallAllowance_ms = 250;

    enum Stream { kVideo, kSound, kStreams };

    void Clear();
    // One media packet as demultiplexed, in decode order: its span on the block's clock, whether
    // it starts a PES (the demuxer gives the PES's position with its first frame only), and its
    // corrupt flag.
    void Add(Stream stream, int64_t start_ms, int64_t end_ms, bool startsPes, bool corrupt);
    // Empty when the block is whole; otherwise why it is not.
    std::string CutReason(const HlsSegment& segment, bool lastSegment) const;

private:
    bool m_bAny = false;
    int64_t m_nStart_ms = 0;
    int64_t m_nEnd_ms = 0;
    int64_t m_nLongestFrame_ms = 0; // of the video
    bool m_bAnyPicture = false;
    bool m_bAnySound = false;
    int64_t m_nLastPicture_ms = 0;
    int64_t m_nLongestPause_ms = 0; // between two pictures' starts
    bool m_lastPesCorrupt[kStreams] = {};
};
