#pragma once

#include "SpsParsers.h"

#include <cstdint>

// True when an H.265 frame (Annex B) holds a RASL picture, by its first slice's NAL unit type. A
// CRA picture's RASL pictures reference pictures before it in decode order: where decoding begins
// with the CRA picture they cannot be decoded, and FFmpeg skips them. Any thread.
bool IsRaslPicture(const uint8_t* frame, int size);

// The pic_order_cnt_lsb of an H.264 frame's first slice (Annex B), read with its SPS's fields; -1
// when the SPS counts no such field (picture order counts of type 1 and 2) or no slice was found.
// An open GOP's I picture that is no IDR picture has leading pictures too: those after it in
// decode order whose count is lower. Any thread.
int H264PocLsb(const uint8_t* frame, int size, const H264PocFields& sps);

// Where an MP4 recording goes on at a new position (a seek), its first key picture follows
// pictures it has nothing to do with. A CRA picture there is turned into a BLA picture (the
// splice the standard provides: only the NAL unit type changes), so that readers begin a new
// coded sequence with it, give out every earlier picture first and skip its RASL pictures,
// instead of ordering both positions by picture order counts that start again. The sample is
// length-prefixed (4-byte lengths); true when a slice was changed. Any thread.
bool MarkBrokenLink(uint8_t* sample, int size);
