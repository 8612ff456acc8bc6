#pragma once

#include <cstdint>

// FLV video payloads normally hold their NAL units each behind a 4-byte length. A stream whose
// sequence header holds no parameter sets (FFmpeg's muxers write such a header when the encoder
// keeps its parameter sets in its key frames, as through the tee muxer) may carry the
// encoder's Annex B byte stream as it came. Any thread.

// True when the payload is an Annex B byte stream: it begins with a start code and does not
// divide into length-prefixed NAL units.
bool IsAnnexBPayload(const uint8_t* payload, int len);

// The next NAL unit of an Annex B payload from offset on, without its start code and the zero
// bytes that trail it; offset moves past it. False when none is left.
bool NextAnnexBNalUnit(const uint8_t* payload, int len, int& offset, const uint8_t*& nal, int& nalLen);
