#pragma once

#include "NyStreamFormat.h"

#include <cstdint>
#include <vector>

// One frame as it travels through a port: taken from the stream format or read from a file.
// Video payloads are always Annex-B, whatever the source.
struct NyMediaFrame
{
    int codec = 0; // NyCodec
    int type = 0;  // NyFrameType
    int width = 0; // as announced by the source; 0 when unknown
    int height = 0;
    int64_t pts_ms = 0; // milliseconds since 1970 (device clock) or since the file's start
    std::vector<uint8_t> payload;

    bool IsVideo() const { return type != NY_FRAME_AUDIO; }
    bool IsKey() const { return type == NY_FRAME_KEY; }
    bool IsH265() const { return codec == NY_CODEC_H265; }
    // Codec, type, size and time from a stream-format header (the payload is the caller's).
    void AssignHeader(const NyFrameHeader& header);
};
