#pragma once

#include "NyMediaFrame.h"

#include <functional>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

// H.264/H.265 decoding of one port on the caller's thread. After a decode error, and at the
// start, frames are dropped until the next key frame, so garbage never reaches the screen as
// smeared pictures; a change of codec reopens the decoder, a change of size needs nothing.
class CVideoDecoder
{
public:
    using PictureHandler = std::function<void(const AVFrame*)>;

    explicit CVideoDecoder(bool lowDelay);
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
    // Keeps FFmpeg's log to fatal errors (process-wide, set once).
    static void QuietLibraryLog();

private:
    bool Open(int codec);
    void Close();
    void Receive(const PictureHandler& handler);

    bool m_lowDelay = false;
    int m_codec = 0;
    bool m_needKey = true;
    AVCodecContext* m_context = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
};
