#include "HlsBlockExtent.h"

#include "HlsPlaylist.h"

#include <algorithm>
#include <cmath>

void HlsBlockExtent::Clear()
{
    *this = HlsBlockExtent();
}

void HlsBlockExtent::Add(Stream stream, int64_t start_ms, int64_t end_ms, bool startsPes, bool corrupt)
{
    m_lastPesCorrupt[stream] = startsPes ? corrupt : m_lastPesCorrupt[stream] || corrupt;
    if (stream == kVideo) {
        m_nLongestFrame_ms = std::max(m_nLongestFrame_ms, end_ms - start_ms);
        if (m_bAnyPicture)
            m_nLongestPause_ms = std::max(m_nLongestPause_ms, start_ms - m_nLastPicture_ms);
        m_nLastPicture_ms = start_ms;
        m_bAnyPicture = true;
    } else {
        m_bAnySound = true;
    }
    m_nStart_ms = m_bAny ? std::min(m_nStart_ms, start_ms) : start_ms;
    m_nEnd_ms = m_bAny ? std::max(m_nEnd_ms, end_ms) : end_ms;
    m_bAny = true;
}

std::string HlsBlockExtent::CutReason(const HlsSegment& segment, bool lastSegment) const
{
    if (!m_bAny)
        return "no media demultiplexed";
    if (m_lastPesCorrupt[kVideo] || m_lastPesCorrupt[kSound])
        return std::string("its last ") + (m_lastPesCorrupt[kVideo] ? "video" : "sound") + " packet is unfinished";
    if (lastSegment || !m_bAnySound)
        return std::string();
    const int64_t declared_ms = std::llround(segment.duration_s * 1000.0);
    const int64_t allowed_ms = std::llround(segment.durationRounding_s * 1000.0) + kShortfallAllowance_ms +
                               2 * m_nLongestFrame_ms + m_nLongestPause_ms;
    const int64_t held_ms = m_nEnd_ms - m_nStart_ms;
    if (held_ms + allowed_ms >= declared_ms)
        return std::string();
    return "holds " + std::to_string(held_ms) + " ms of its " + std::to_string(declared_ms) + " ms";
}
