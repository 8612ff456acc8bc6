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

    // The server is asked to play from another position (a connection opens, a seek, a resume),
    // or has restarted there: its clock starts again with the next message. It is to be told a
    // length of 0 with the ask, so that it does not start with the last length told, far past
    // its new clock.
    void Restart();
    // A media message of time time_ms came at now_ms.
    void Received(uint64_t now_ms, uint64_t time_ms);
    // The length that has the server send up to lead_ms past the latest message received (less
    // when that many messages do not fit), in *length_ms; false when the last one told still holds.
    bool Steer(uint64_t now_ms, uint64_t lead_ms, uint32_t* length_ms);

private:
    bool m_bRestartPending = true;
    uint64_t m_nStartTick_ms = 0;
    uint64_t m_nStartTime_ms = 0;
    uint64_t m_nReceived_ms = 0;
    uint64_t m_nMessages = 0; // since the start
    uint64_t m_nTold_ms = 0;
};
