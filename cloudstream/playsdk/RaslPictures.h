#pragma once

#include <cstdint>

// True when an H.265 frame (Annex B) holds a RASL picture, by its first slice's NAL unit type. A
// CRA picture's RASL pictures reference pictures before it in decode order: where decoding begins
// with the CRA picture they cannot be decoded, and FFmpeg skips them. Any thread.
bool IsRaslPicture(const uint8_t* frame, int size);
