#pragma once

#include <string>

// Copies a file's H.265 video and AAC sound (an MP4 made by the ffmpeg program) into FLV with
// H.265 as codec 12, as cloud cameras and their relays send it: FFmpeg's FLV muxer writes no
// H.265. The samples keep their length-prefixed NAL units, the configuration records become the
// sequence headers, and the stamps start at the first video frame's decode time. False when the
// file cannot be read or written, or holds no H.265.
bool WriteHevcFlv(const std::string& from, const std::string& to);
