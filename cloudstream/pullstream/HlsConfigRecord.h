#pragma once

#include <cstdint>
#include <vector>

// Length-prefixed video of fragmented MP4 segments made into the Annex B stream the player
// takes. Pure byte work; runs on the HLS thread.

// The parameter sets of an avcC (H.264) or hvcC (H.265) decoder configuration record, each behind
// a 4-byte start code, appended to annexB; the NAL length size of the samples in lengthSize.
// False when the record is not such a record or is cut short.
bool HlsConfigParamSets(const uint8_t* record, int size, bool hevc, std::vector<uint8_t>& annexB, int& lengthSize);

// Every NAL unit of a length-prefixed sample appended behind a start code; false when a length
// runs past the sample.
bool HlsSampleToAnnexB(const uint8_t* sample, int size, int lengthSize, std::vector<uint8_t>& annexB);
