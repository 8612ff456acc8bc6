#pragma once

#include <cstddef>

struct AVBufferRef;

// Memory for one decoded picture, for the decoder's buffer pools. A big picture (a 4K one is
// 12 MB) lies on huge pages where the kernel grants them on request: each of its first writes
// then costs one page fault per 2 MB instead of one per 4 kB, which on a virtual machine costs
// a decoder that starts afresh (every open of a port) a third of its time, and its motion
// compensation, which reads a page per row, misses the TLB far less. Smaller pictures, and
// those that rounding to whole huge pages would inflate by more than an eighth, come from the
// heap, which keeps what was freed for the next decoder.
//
// Threads: any; the pools call it from libavcodec's decoding threads.
AVBufferRef* AllocatePictureBuffer(size_t size_bytes);
