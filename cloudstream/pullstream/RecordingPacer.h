#pragma once

#include <cstdint>

// How far ahead of playback the server of a recording sends, steered through the RTMP buffer
// length. nginx-rtmp sends a recording up to its own clock (started at its first message after a
// play, seek or resume) plus the buffer length plus a second, as fast as the connection takes
// it. Told a length that puts that point a little past what was received, it sends what the
// player is about to need and no more: it never runs so far ahead that it must be paused, and its
// output queue (256 messages) never fills, which would have nginx drop a message, and with it
// the time stamps of all that follow, or the whole session when an answer does not fit.
// A server that ignores the length is held back by pausing it.
// nginx-rtmp compares that point with the stamps in 32 bits: put past the place where the stamps
// wrap at 2^32 while messages before it are still to be sent, it takes the next of them for one
// 49.7 days ahead and waits that long. The point told stays short of such a wrap until the
// messages before it have come; from there it moves on with the server's clock alone, as it does
// for a player that keeps one buffer length.
//
// Threads: the receive thread of the unit.
class RecordingPacer
{
public:
    // What nginx-rtmp sends beyond the buffer length.
    static constexpr uint64_t kServerExtra_ms = 1000;
    // The server's sending may run at most this many messages past what was received: half of
    // nginx's output queue, so that it stays below it while the receive thread is held up.
    static constexpr uint64_t kMessagesAhead = 128;
    // A new length is told once it differs this much from the last one told.
    static constexpr uint64_t kStep_ms = 250;
    // How far short of a wrap of the stamps the point told stays: nginx looks at it again with
    // its next message, a message's interval later (more on a busy machine), and its clock as
    // seen here lags its own by the delay of its first message.
    static constexpr uint64_t kWrapMargin_ms = 1000;

    // The server is asked to play from another position (a connection opens, a seek, a resume),
    // or has restarted there: its clock starts again with the next message. It is to be told a
    // length of 0 with the ask, so that it does not start with the last length told, far past
    // its new clock.
    void Restart();
    // A media message came at now_ms: its time time_ms, and stamp_ms, the 32-bit stamp it carried.
    void Received(uint64_t now_ms, uint64_t time_ms, uint32_t stamp_ms);
    // The length that has the server send up to lead_ms past the latest message received (less
    // when that many messages do not fit), in *length_ms; false when the last one told still holds.
    bool Steer(uint64_t now_ms, uint64_t lead_ms, uint32_t* length_ms);
    // No message has come since now_ms less the time the stamps had left, from the latest one,
    // until they wrap at 2^32 (false before the first message after a restart). A hole in the
    // stamps that nginx waits out ends before the wrap (one across it, it sends at once): silent
    // for that long, nginx is stuck in the fault above, not waiting.
    bool SilentPastTheWrap(uint64_t now_ms) const;

private:
    bool m_bRestartPending = true;
    uint64_t m_nStartTick_ms = 0;
    uint64_t m_nStartTime_ms = 0;
    uint64_t m_nReceived_ms = 0;
    uint64_t m_nNextWrap_ms = 0;   // the time at which the stamps after the latest received wrap
    uint64_t m_nLatestTick_ms = 0; // when the latest message came
    uint64_t m_nMessages = 0; // since the start
    uint64_t m_nTold_ms = 0;
};
