#pragma once

#include "CMemBlock.h"
#include "DecVideoFrame.h"
#include "SpeedScale.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

// The queue of compressed video frames waiting for their render time. Push runs on the input
// thread, PopDue on the render thread; every operation takes the queue lock.
class CDecVideoFrameList
{
public:
    static constexpr int kInitialCapacity = 16;

    CDecVideoFrameList() = default;
    CDecVideoFrameList(const CDecVideoFrameList&) = delete;
    CDecVideoFrameList& operator=(const CDecVideoFrameList&) = delete;
    virtual ~CDecVideoFrameList();

    void SetCapacity(int frames) { m_capacity.store(frames); }
    void SetPort(int port) { m_port.store(port); }

    // False when the queue already holds its capacity. restart: a key frame where playback
    // starts again.
    bool Push(const uint8_t* data, int size, bool keyFrame, bool restart, uint64_t renderTime, uint64_t timeStamp,
              uint64_t decodeTime);
    // The oldest frame when its render time is not after now.
    std::unique_ptr<DecVideoFrame> PopDue(uint64_t now);
    int Count() const;
    // The oldest frame's render time, 0 when the queue is empty.
    uint64_t FrontRenderTime() const;
    // The newest frame's render and decode times; false when the queue is empty.
    bool Newest(uint64_t& renderTime, uint64_t& decodeTime) const;
    void Clear();
    // Restamps the queue from now on, the gaps between decode times scaled by the speed; a jump
    // of the time stamps between two frames is one picture's step.
    void Retime(int speedIndex);
    // Restamps the queue for a new speed as Retime does, but from where the oldest frame is due:
    // now when its time has come, else in as long as was left of its wait at the old speed.
    void ChangeSpeed(int speedIndex);
    // Drops frames until the oldest is a key frame or none is left.
    void DropUntilKeyFrame();

    const CMemBlockPool& blockPool() const { return m_blocks; }

private:
    std::atomic<int> m_capacity{kInitialCapacity};
    std::atomic<int> m_port{0};
    // Before the frames: they give their blocks back when destroyed.
    CMemBlockPool m_blocks;
    mutable std::mutex m_lock;
    // Queue lock held.
    void RestampFrom(uint64_t first, int speedIndex);

    std::deque<std::unique_ptr<DecVideoFrame>> m_frames;
    int m_timedSpeed = kSpeedIndexNormal; // the speed index the queue was last restamped at
};
