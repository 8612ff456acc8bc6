#pragma once

#include "NyMediaFrame.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct AVBufferPool;
struct AVBufferRef;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
class CPictureMemory;

// H.264/H.265 decoding of one port on the caller's thread. After a decode error, and at the
// start, frames are dropped until the next key frame, so garbage never reaches the screen as
// smeared pictures; a change of codec reopens the decoder, a change of size needs nothing
// unless it crosses the threading rule below.
//
// Threads: pictures of up to 1920x1088 are decoded on the caller's thread alone, as many of
// them play at once, one per port; larger ones (a 4K main stream, shown enlarged) add up to
// four frame threads of libavcodec, so one such stream plays at full rate, at the cost of
// that many pictures of delay. The choice is made at each key frame from its announced size.
//
// Where the layout allows (4:2:0 pictures whose width is a multiple of twice the CPU's widest
// vector alignment), the decoder writes each picture packed into a single buffer, the very
// layout of the display callback, so the port hands it out without a copy. A picture with rows
// decoded beyond the shown ones (1080 shown of 1088 decoded) is written so too, but for its U
// plane, when the decoder has no threads of its own: the port copies only U into place for the
// hand-out (CI420Picture::UsePacked). Pictures reach the handler cropped, but for those.
class CVideoDecoder
{
public:
    using PictureHandler = std::function<void(const AVFrame*)>;

    // Big pictures come from `memory`, which outlives the decoder's pictures.
    CVideoDecoder(bool lowDelay, CPictureMemory& memory);
    ~CVideoDecoder();
    CVideoDecoder(const CVideoDecoder&) = delete;
    CVideoDecoder& operator=(const CVideoDecoder&) = delete;

    // Feeds one video frame; every picture it completes goes to the handler, in display order.
    void Decode(const NyMediaFrame& frame, const PictureHandler& handler);
    // End of input: hands out the pictures the decoder still holds.
    void Drain(const PictureHandler& handler);
    // Forget everything (after a seek or a buffer reset) and wait for a key frame.
    void Reset();
    bool IsWaitingForKey() const { return m_needKey; }

    static constexpr int kMaxPixels = 8192 * 4320;
    static constexpr int kSingleThreadMaxPixels = 1920 * 1088;
    static constexpr int kMaxThreads = 4;
    // Decoding threads for pictures of the size (0 x 0 when unknown). Inline so a measurement
    // can set up a bare decoder with the same threads.
    static int ThreadsFor(int width, int height)
    {
        if (static_cast<int64_t>(width) * height <= kSingleThreadMaxPixels)
            return 1;
        const int cores = static_cast<int>(std::thread::hardware_concurrency());
        return std::clamp(cores / 2, 2, kMaxThreads);
    }

private:
    bool Open(int codec, int threads);
    void Close();
    void Receive(const PictureHandler& handler);
    // Leading parameter sets of a picture that repeat, byte for byte, the last ones fed: an
    // encoder that sends them before every picture would otherwise have the decoder parse and
    // set them up anew each time (a PPS costs it a zeroed allocation of 170 kB and its
    // dequantisation tables). The decoder keeps what it was fed until it is reset or reopened,
    // which forget them here too, so the first key frame after either is fed whole.
    size_t RepeatedParameterSets_bytes(const NyMediaFrame& frame);
    struct BufferPool
    {
        AVBufferPool* pool = nullptr;
        size_t buffer_bytes = 0;
    };
    // libavcodec's picture allocator: packed pictures (or packed but U, see CI420Picture) where
    // they fit, its own layout elsewhere. Called on decoding threads, several at once with
    // frame threads.
    static int GetBuffer(AVCodecContext* context, AVFrame* frame, int flags);
    AVBufferRef* PooledBuffer(BufferPool& pool, size_t size_bytes);

    bool m_lowDelay = false;
    CPictureMemory& m_memory;
    int m_codec = 0;
    int m_threads = 1;
    bool m_needKey = true;
    AVCodecContext* m_context = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    std::vector<uint8_t> m_lastParameterSets;

    std::mutex m_poolMutex; // the pools, for the decoder's threads
    BufferPool m_blockPool; // whole pictures, or all of them but U
    BufferPool m_uPool;     // U planes of pictures packed but U
};
