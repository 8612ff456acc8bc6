/*
 * Queues compressed frames, copied into pooled blocks, until their render time comes. Push copies
 * outside the queue lock and appends under it; PopDue takes from the front alone, so frames leave
 * in the order they came. Render times can be rewritten while frames wait, worked out from their
 * decode times, which stay unchanged.
 */
#include "CDecVideoFrameList.h"

#include "PlaySdkLogTag.h"
#include "SdkLog.h"
#include "SdkTick.h"
#include "SpeedScale.h"
#include "StreamTimeLine.h"

#include <cstring>

CDecVideoFrameList::~CDecVideoFrameList()
{
    Clear();
}

bool CDecVideoFrameList::Push(const uint8_t* data, int size, bool keyFrame, bool restart, uint64_t renderTime,
                              uint64_t timeStamp, uint64_t decodeTime)
{
    // Spares the copy when the queue is already full. The lock is not held while copying, so the
    // capacity is tested again before the append.
    if (Count() >= m_capacity.load())
        return false;
    auto frame = std::make_unique<DecVideoFrame>(m_blocks);
    // The extra leading byte makes size + 1 bytes to store. With blocks of 1000 bytes, 999 bytes
    // of data fill one block exactly, and 1000 need a second one for the last byte.
    const int blocks = size / CMemBlock::kBytes + 1;
    frame->blocks.reserve(static_cast<size_t>(blocks));
    int offset = 0;
    for (int i = 0; i < blocks; ++i) {
        CMemBlock* block = m_blocks.Take();
        int room = CMemBlock::kBytes;
        block->used = 0;
        if (i == 0) {
            block->data[0] = 0; // the decoder writes the NAL unit length over it
            block->used = 1;
            --room;
        }
        const int count = size - offset < room ? size - offset : room;
        std::memcpy(block->data + block->used, data + offset, static_cast<size_t>(count));
        block->used += count;
        offset += count;
        frame->blocks.push_back(block);
    }
    frame->renderTime = renderTime;
    frame->timeStamp = timeStamp;
    frame->decodeTime = decodeTime;
    frame->keyFrame = keyFrame;
    frame->restart = restart;
    std::lock_guard<std::mutex> lock(m_lock);
    if (static_cast<int>(m_frames.size()) >= m_capacity.load())
        return false;
    m_frames.push_back(std::move(frame));
    return true;
}

std::unique_ptr<DecVideoFrame> CDecVideoFrameList::PopDue(uint64_t now)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // A frame due exactly now is handed out.
    if (m_frames.empty() || m_frames.front()->renderTime > now)
        return nullptr;
    std::unique_ptr<DecVideoFrame> frame = std::move(m_frames.front());
    m_frames.pop_front();
    // Here rendertime is the caller's now, frametime the frame's own render time, and size the
    // number of frames left.
    SdkLog(1, kPlaySdkLogTag, "port=%d, rendertime=%llu, frametime=%llu, size=%d", m_port.load(),
           static_cast<unsigned long long>(now), static_cast<unsigned long long>(frame->renderTime),
           static_cast<int>(m_frames.size()));
    return frame;
}

uint64_t CDecVideoFrameList::FrontRenderTime() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_frames.empty() ? 0 : m_frames.front()->renderTime;
}

int CDecVideoFrameList::Count() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<int>(m_frames.size());
}

void CDecVideoFrameList::Clear()
{
    // Declared before the lock so that it is destroyed after the unlock: the frames are freed
    // without holding up the other threads.
    std::deque<std::unique_ptr<DecVideoFrame>> dropped;
    std::lock_guard<std::mutex> lock(m_lock);
    dropped.swap(m_frames);
}

bool CDecVideoFrameList::Newest(uint64_t& renderTime, uint64_t& decodeTime) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_frames.empty())
        return false;
    renderTime = m_frames.back()->renderTime;
    decodeTime = m_frames.back()->decodeTime;
    return true;
}

void CDecVideoFrameList::Retime(int speedIndex)
{
    std::lock_guard<std::mutex> lock(m_lock);
    RestampFrom(SdkGetTickMs(), speedIndex);
}

void CDecVideoFrameList::ChangeSpeed(int speedIndex)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const uint64_t now = SdkGetTickMs();
    // The oldest frame, due in a while at the old speed, is due in as long as its pictures take
    // at the new one: the pictures' clock runs on without a jump, which the sound, kept in step
    // with it, would have kept as a change of its lead.
    uint64_t first = now;
    // The test also keeps the unsigned subtraction from wrapping. A frame 40 ms away at normal
    // speed becomes due in 20 ms at double speed. m_timedSpeed must still hold the old speed here;
    // RestampFrom replaces it.
    if (!m_frames.empty() && m_frames.front()->renderTime > now)
        first += ScaleBySpeed(MediaAtSpeed(m_frames.front()->renderTime - now, m_timedSpeed), speedIndex);
    RestampFrom(first, speedIndex);
}

void CDecVideoFrameList::RestampFrom(uint64_t first, int speedIndex)
{
    m_timedSpeed = speedIndex;
    uint64_t t = first;
    PictureTimeLine times;
    for (const std::unique_ptr<DecVideoFrame>& frame : m_frames) {
        // Read before Advance, which moves the time line on to this frame.
        const uint64_t previous = times.last_ms();
        const bool started = times.started();
        const bool jumped = times.Advance(frame->decodeTime);
        // The oldest frame gets first itself; each later one adds its scaled gap to the time
        // before it. At normal speed, decode times 1000 and 1040 give first and first + 40; if the
        // next is reported as a jump, it adds one picture's step instead of the difference.
        if (started)
            t += ScaleBySpeed(jumped ? times.step_ms() : frame->decodeTime - previous, speedIndex);
        frame->renderTime = t;
    }
}

// Frames other than key frames may refer to earlier pictures, so decoding can start afresh only at
// a key frame. The frames kept retain their render times.
void CDecVideoFrameList::DropUntilKeyFrame()
{
    std::lock_guard<std::mutex> lock(m_lock);
    while (!m_frames.empty() && !m_frames.front()->keyFrame)
        m_frames.pop_front();
}
