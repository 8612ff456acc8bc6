#pragma once

#include <cstdint>

// Picture size written in a sequence parameter set. Both return 0 and set width and height, or a
// negative code and leave them alone; problems are printed to standard output.

// payload: the SPS after its one-byte NAL unit header.
int ParseH264Sps(const uint8_t* payload, int size, int& width, int& height);
// nal: the whole SPS NAL unit, two-byte header included.
int ParseH265Sps(const uint8_t* nal, int size, int& width, int& height);
