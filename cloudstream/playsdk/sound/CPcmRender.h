#pragma once

#include "CAudioRender.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <vector>

// PCM to the PulseAudio server (PULSE_SERVER or the default), on a threaded main loop of its
// own. Up to 16 slots of at most 8192 bytes are queued: each write fills the next slot, which is
// free again once its audio has played at the format's rate (counted from when it could start,
// as a device plays its buffers one after the other), so a writer ahead of playback waits
// instead of dropping audio; a write longer than a slot spans several. The server's own buffer
// limit is respected as well. When
// the server goes away (or has no sink), writes return -1 and the output counts as paused; a
// later write finds the server back and restarts the output with the same format.
class CPcmRender : public CAudioRender
{
public:
    static constexpr int kSlots = 16;
    static constexpr int kSlotBytes = 8192;
    // While the server is gone, a write looks for it again at most this often.
    static constexpr uint64_t kReconnectIntervalMs = 1000;
    // A drain waits this much past the end of the last slot at most: the server's own latency.
    static constexpr int kDrainSlackMs = 500;

    CPcmRender() = default;
    ~CPcmRender() override;
    CPcmRender(const CPcmRender&) = delete;
    CPcmRender& operator=(const CPcmRender&) = delete;

    int Open(int channels, int samplesPerSec, int bitsPerSample) override;
    int Close() override;
    // Waits until what was written has played: until the last slot's end, and until the server
    // has drained the stream, at most a little past that end; as before the output is opened
    // again for another format: closed at once, the sound still queued was lost.
    void Drain();
    int Write(const uint8_t* data, int size) override;
    bool SetVolume(int percent) override;

    bool isOpen() const { return m_loop != nullptr; }
    bool devicePresent() const { return m_devicePresent.load(); }
    int bitsPerSample() const { return m_bits; }
    int samplesPerSec() const { return m_rate; }
    int channels() const { return m_channels; }

private:
    // Main loop locked: context and stream from nothing; false (and none kept) when the server
    // does not answer, has no sink or refuses the stream.
    bool Connect();
    void Disconnect();
    // Main loop locked: waits until a slot is free and the stream takes size_bytes; false when
    // the stream failed.
    bool WaitForSlot(size_t size_bytes);
    void ApplyVolume(uint8_t* data, size_t size_bytes) const;

    static void OnContextState(pa_context* context, void* self);
    static void OnStreamEvent(pa_stream* stream, void* self);
    static void OnStreamRequest(pa_stream* stream, size_t bytes, void* self);
    static void OnSinkInfo(pa_context* context, const pa_sink_info* info, int eol, void* self);

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    int m_sinks = 0;
    bool m_sinkListDone = false;

    int m_bits = 0;
    int m_rate = 0;
    int m_channels = 0;
    std::atomic<int> m_volume{100};
    std::atomic<bool> m_devicePresent{false};
    uint64_t m_lastReconnect_ms = 0;
    // Main loop locked: when each queued slot has played out.
    std::deque<std::chrono::steady_clock::time_point> m_slotEnds;
    std::vector<uint8_t> m_scaled;
};
