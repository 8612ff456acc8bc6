#pragma once

#include <cstdint>
#include <functional>
#include <string>

// What becomes of the composition times of pictures (with B-frames, how long after its stamp
// each is shown): kept as they are, or restamped with the stamps, so that a picture shown after
// a hole or a wrap of the stamps is shown there still and the times keep giving the order the
// pictures are shown in (where restamp shows it at or after its new stamp).
enum class FlvComposition { Kept, Restamped };

// Copies an FLV file with each tag's 32-bit time stamp given anew by restamp (a function of the
// stamp): holes, restarts and wrapped clocks that muxers will not write. False when the file
// cannot be read or written, or is not FLV.
bool RetimeFlv(const std::string& from, const std::string& to, const std::function<uint32_t(uint32_t)>& restamp,
               FlvComposition composition = FlvComposition::Kept);
