#pragma once

// The sound formats of an FLV audio tag's first four bits that the relay carries.
constexpr int kFlvSoundFormatAlaw = 7;
constexpr int kFlvSoundFormatAac = 10;
