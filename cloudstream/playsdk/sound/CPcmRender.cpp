#include "CPcmRender.h"

#include "PlaySdkLogTag.h"
#include "SdkLog.h"
#include "SdkTick.h"

#include <pulse/error.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

// Played audio restarts after running dry once this much is queued again.
constexpr pa_usec_t kRestartAfterUs = 100 * 1000;
// A writer waiting for a slot looks at the stream at least this often.
constexpr auto kSlotPollInterval = std::chrono::milliseconds(100);
// A drain looks at its operation this often.
constexpr auto kDrainPollInterval = std::chrono::milliseconds(10);

// The main loop's lock, for one scope.
class LoopLock
{
public:
    explicit LoopLock(pa_threaded_mainloop* loop)
        : m_loop(loop)
    {
        pa_threaded_mainloop_lock(m_loop);
    }
    ~LoopLock() { pa_threaded_mainloop_unlock(m_loop); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* m_loop;
};

} // namespace

CPcmRender::~CPcmRender()
{
    Close();
}

int CPcmRender::Open(int channels, int samplesPerSec, int bitsPerSample)
{
    if (m_loop)
        return 0;
    pa_sample_spec spec{};
    spec.format = bitsPerSample == 8 ? PA_SAMPLE_U8 : bitsPerSample == 16 ? PA_SAMPLE_S16LE : PA_SAMPLE_INVALID;
    spec.rate = samplesPerSec > 0 ? static_cast<uint32_t>(samplesPerSec) : 0;
    spec.channels = channels > 0 && channels <= PA_CHANNELS_MAX ? static_cast<uint8_t>(channels) : 0;
    if (!pa_sample_spec_valid(&spec)) {
        SdkLog(3, kPlaySdkLogTag, "sound format not supported, bits=%d, rate=%d, channels=%d", bitsPerSample,
               samplesPerSec, channels);
        return -1;
    }
    m_bits = bitsPerSample;
    m_rate = samplesPerSec;
    m_channels = channels;
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop || pa_threaded_mainloop_start(m_loop) < 0) {
        if (m_loop)
            pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
        return -1;
    }
    bool connected = false;
    {
        LoopLock lock(m_loop);
        connected = Connect();
    }
    if (!connected) {
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
        return -1;
    }
    m_devicePresent.store(true);
    m_volume.store(100);
    return 0;
}

bool CPcmRender::Connect()
{
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "CorvanePlaysdk");
    if (!m_context)
        return false;
    pa_context_set_state_callback(m_context, &CPcmRender::OnContextState, this);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        Disconnect();
        return false;
    }
    pa_context_state_t state = PA_CONTEXT_CONNECTING;
    while ((state = pa_context_get_state(m_context)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state))
        pa_threaded_mainloop_wait(m_loop);
    if (state != PA_CONTEXT_READY) {
        Disconnect();
        return false;
    }
    // "A device" is a sink to play into.
    m_sinks = 0;
    m_sinkListDone = false;
    if (pa_operation* listing = pa_context_get_sink_info_list(m_context, &CPcmRender::OnSinkInfo, this)) {
        while (!m_sinkListDone && pa_operation_get_state(listing) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(m_loop);
        pa_operation_unref(listing);
    }
    if (m_sinks == 0) {
        Disconnect();
        return false;
    }
    pa_sample_spec spec{};
    spec.format = m_bits == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    spec.rate = static_cast<uint32_t>(m_rate);
    spec.channels = static_cast<uint8_t>(m_channels);
    m_stream = pa_stream_new(m_context, "CorvanePlaysdk sound", &spec, nullptr);
    if (!m_stream) {
        Disconnect();
        return false;
    }
    pa_stream_set_state_callback(m_stream, &CPcmRender::OnStreamEvent, this);
    pa_stream_set_write_callback(m_stream, &CPcmRender::OnStreamRequest, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = kSlots * kSlotBytes;
    attributes.tlength = kSlots * kSlotBytes;
    attributes.prebuf = static_cast<uint32_t>(std::min<size_t>(pa_usec_to_bytes(kRestartAfterUs, &spec), kSlotBytes));
    attributes.minreq = static_cast<uint32_t>(-1);
    attributes.fragsize = static_cast<uint32_t>(-1);
    m_slotEnds.clear();
    if (pa_stream_connect_playback(m_stream, nullptr, &attributes, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0) {
        Disconnect();
        return false;
    }
    pa_stream_state_t streamState = PA_STREAM_CREATING;
    while ((streamState = pa_stream_get_state(m_stream)) != PA_STREAM_READY && PA_STREAM_IS_GOOD(streamState))
        pa_threaded_mainloop_wait(m_loop);
    if (streamState != PA_STREAM_READY) {
        Disconnect();
        return false;
    }
    return true;
}

void CPcmRender::Disconnect()
{
    if (m_stream) {
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
            pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
}

int CPcmRender::Close()
{
    if (!m_loop)
        return -2;
    {
        LoopLock lock(m_loop);
        Disconnect();
    }
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
    m_devicePresent.store(false);
    return 0;
}

void CPcmRender::Drain()
{
    if (!m_loop)
        return;
    LoopLock lock(m_loop);
    if (!m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return;
    const auto now = std::chrono::steady_clock::now();
    const auto lastSlotEnd = m_slotEnds.empty() ? now : std::max(now, m_slotEnds.back());
    const auto deadline = lastSlotEnd + std::chrono::milliseconds(kDrainSlackMs);
    pa_operation* draining = pa_stream_drain(m_stream, nullptr, nullptr);
    if (!draining)
        return;
    // The server acknowledges the drain once its sink has taken the data, which may be long
    // before it has played it: the wait lasts until the last slot has played too. The loop
    // stays free meanwhile, as while waiting for a slot.
    while ((pa_operation_get_state(draining) == PA_OPERATION_RUNNING ||
            std::chrono::steady_clock::now() < lastSlotEnd) &&
           std::chrono::steady_clock::now() < deadline) {
        pa_threaded_mainloop_unlock(m_loop);
        std::this_thread::sleep_for(kDrainPollInterval);
        pa_threaded_mainloop_lock(m_loop);
    }
    if (pa_operation_get_state(draining) == PA_OPERATION_RUNNING)
        pa_operation_cancel(draining);
    pa_operation_unref(draining);
    m_slotEnds.clear();
}

bool CPcmRender::SetVolume(int percent)
{
    m_volume.store(std::clamp(percent, 0, 100));
    return true;
}

bool CPcmRender::WaitForSlot(size_t size_bytes)
{
    for (;;) {
        if (!m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY ||
            pa_context_get_state(m_context) != PA_CONTEXT_READY)
            return false;
        const auto now = std::chrono::steady_clock::now();
        while (!m_slotEnds.empty() && m_slotEnds.front() <= now)
            m_slotEnds.pop_front();
        const size_t writable = pa_stream_writable_size(m_stream);
        if (writable == static_cast<size_t>(-1))
            return false;
        if (m_slotEnds.size() < kSlots && writable >= size_bytes)
            return true;
        if (m_slotEnds.size() < kSlots) {
            pa_threaded_mainloop_wait(m_loop); // the server asks for data when it has room
            continue;
        }
        // The oldest slot plays out at a known time; the loop stays free meanwhile, so a state
        // change (server gone) is seen when the wait ends.
        const auto until = m_slotEnds.front();
        pa_threaded_mainloop_unlock(m_loop);
        std::this_thread::sleep_until(std::min(until, now + kSlotPollInterval));
        pa_threaded_mainloop_lock(m_loop);
    }
}

void CPcmRender::ApplyVolume(uint8_t* data, size_t size_bytes) const
{
    const int volume = m_volume.load();
    if (m_bits == 16) {
        for (size_t i = 0; i + 1 < size_bytes; i += 2) {
            int16_t sample = 0;
            std::memcpy(&sample, data + i, 2);
            sample = static_cast<int16_t>(sample * volume / 100);
            std::memcpy(data + i, &sample, 2);
        }
    } else {
        for (size_t i = 0; i < size_bytes; ++i)
            data[i] = static_cast<uint8_t>(128 + (data[i] - 128) * volume / 100);
    }
}

int CPcmRender::Write(const uint8_t* data, int size)
{
    if (!m_loop)
        return -1;
    if (size <= 0 || !data)
        return 0;
    LoopLock lock(m_loop);
    const bool alive = m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY;
    if (!alive) {
        if (m_devicePresent.exchange(false))
            SdkLog(3, kPlaySdkLogTag, "sound server gone, output paused");
        const uint64_t now = SdkGetTickMs();
        if (m_lastReconnect_ms != 0 && now - m_lastReconnect_ms < kReconnectIntervalMs)
            return -1;
        m_lastReconnect_ms = now;
        Disconnect();
        if (!Connect())
            return -1;
        SdkLog(3, kPlaySdkLogTag, "sound server back, output restarted");
        m_lastReconnect_ms = 0;
        m_devicePresent.store(true);
    }
    const bool scale = m_volume.load() != 100;
    for (int offset = 0; offset < size; offset += kSlotBytes) {
        const size_t chunk = static_cast<size_t>(std::min(kSlotBytes, size - offset));
        if (!WaitForSlot(chunk)) {
            m_devicePresent.store(false);
            SdkLog(3, kPlaySdkLogTag, "sound server gone, output paused");
            return -1;
        }
        const uint8_t* bytes = data + offset;
        if (scale) {
            m_scaled.assign(bytes, bytes + chunk);
            ApplyVolume(m_scaled.data(), chunk);
            bytes = m_scaled.data();
        }
        if (pa_stream_write(m_stream, bytes, chunk, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            SdkLog(3, kPlaySdkLogTag, "sound write error, %s", pa_strerror(pa_context_errno(m_context)));
            return -1;
        }
        // The slot plays after the ones queued before it, or from now when they have all played.
        const auto start = m_slotEnds.empty() ? std::chrono::steady_clock::now()
                                              : std::max(m_slotEnds.back(), std::chrono::steady_clock::now());
        m_slotEnds.push_back(start +
                             std::chrono::microseconds(pa_bytes_to_usec(chunk, pa_stream_get_sample_spec(m_stream))));
    }
    return 0;
}

void CPcmRender::OnContextState(pa_context*, void* self)
{
    pa_threaded_mainloop_signal(static_cast<CPcmRender*>(self)->m_loop, 0);
}

void CPcmRender::OnStreamEvent(pa_stream*, void* self)
{
    pa_threaded_mainloop_signal(static_cast<CPcmRender*>(self)->m_loop, 0);
}

void CPcmRender::OnStreamRequest(pa_stream*, size_t, void* self)
{
    pa_threaded_mainloop_signal(static_cast<CPcmRender*>(self)->m_loop, 0);
}

void CPcmRender::OnSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* self)
{
    auto* render = static_cast<CPcmRender*>(self);
    if (eol)
        render->m_sinkListDone = true;
    else if (info)
        ++render->m_sinks;
    pa_threaded_mainloop_signal(render->m_loop, 0);
}
