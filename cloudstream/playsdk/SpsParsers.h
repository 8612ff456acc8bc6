#pragma once

#include <cstdint>

// Picture size written in a sequence parameter set. Both return 0 and set width and height, or a
// negative code and leave them alone; problems are printed to standard output.

// What an H.264 slice header's picture order count is read with.
struct H264PocFields
{
    int frameNumBits = 0;
    int pocType = 2; // 0: counts in the slice headers; 1 and 2: derived from frame numbers
    int pocLsbBits = 0;
    bool frameMbsOnly = true;
};

// payload: the SPS after its one-byte NAL unit header.
int ParseH264Sps(const uint8_t* payload, int size, int& width, int& height);
// The same, with the fields of its picture order counts.
int ParseH264Sps(const uint8_t* payload, int size, int& width, int& height, H264PocFields& poc);
// nal: the whole SPS NAL unit, two-byte header included.
int ParseH265Sps(const uint8_t* nal, int size, int& width, int& height);
