#pragma once

#include "CMemBlock.h"

#include <cstdint>
#include <vector>

// One queued compressed video frame: a zero byte, then the frame's bytes, in 1 KB blocks.
class DecVideoFrame
{
public:
    explicit DecVideoFrame(CMemBlockPool& pool)
        : m_pool(pool)
    {
    }
    DecVideoFrame(const DecVideoFrame&) = delete;
    DecVideoFrame& operator=(const DecVideoFrame&) = delete;
    // Gives the blocks back to the pool.
    virtual ~DecVideoFrame();

    std::vector<CMemBlock*> blocks;
    uint64_t renderTime = 0; // tick at which it is due
    uint64_t timeStamp = 0;  // presentation time, ms
    uint64_t decodeTime = 0; // ms: the queue is in decode order and paced by it
    bool keyFrame = false;
    bool restart = false; // a key frame where playback starts again (after a reset or a gap)

private:
    CMemBlockPool& m_pool;
};
