#pragma once

#include "HlsPlaylist.h"

#include <cstdint>
#include <memory>
#include <string>

// The HLS client of one stream unit: opens a recording's playlist (choosing the best variant of
// a master), fetches its keys and initialisation segment and lays out the segment timeline.
// Created and used on the unit's HLS thread; GetDuration may be read from any thread after Open.
class CHlsClient
{
public:
    // 0 when a playable media playlist was read, -1 otherwise (no playlist is kept then).
    int Open(const std::string& url);
    // Total duration in ms (low 32 bits); 0 before a successful Open.
    int32_t GetDuration() const { return static_cast<int32_t>(m_timeline.total_ms); }

    const HlsPlaylist* MediaPlaylist() const { return m_playlist.get(); }
    const HlsTimeline& Timeline() const { return m_timeline; }
    const std::string& InitSegment() const { return m_initSegment; }

    // Decrypts one downloaded AES-128 block in place with the segment's key and IV and removes
    // its padding. False for a length that is not whole cipher blocks (a truncated download),
    // which is skipped rather than decrypted past its end.
    static bool DecryptBlock(const HlsSegment& segment, std::string& data);

private:
    std::unique_ptr<HlsPlaylist> m_playlist;
    HlsTimeline m_timeline;
    std::string m_initSegment;
};
