/*
 * Plays 16-bit mono samples through one PulseAudio playback stream per port, on the context shared
 * with the rest of the SDK. Start opens a port's stream, Write scales and queues samples, and Stop
 * or the context's shutdown step closes it. The CPulseContext::Lock taken by these calls guards
 * the stream map as well as libpulse. Write does not wait for room: samples that do not fit are
 * dropped.
 */
#include "CSoundOutput.h"

#include "CPulseContext.h"

#include <QtGlobal>

#include <pulse/stream.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Enough for the jitter of live G.711 without audible delay.
constexpr uint32_t kTargetLength_bytes = CSoundOutput::kSampleRate_hz * 2 / 5; // 200 ms

// Linear gain, truncated toward zero: volume 0 silences, kMaxVolume or more leaves the samples as
// they are.
void ScaleVolume(int16_t* samples, size_t count, int volume)
{
    if (volume >= CSoundOutput::kMaxVolume)
        return;
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(int64_t(samples[i]) * volume / CSoundOutput::kMaxVolume);
}

} // namespace

CSoundOutput& CSoundOutput::Instance()
{
    static CSoundOutput* output = new CSoundOutput; // never destroyed: decode threads may outlive main
    return *output;
}

void CSoundOutput::Start(int port, int volume)
{
    CPulseContext& pulse = CPulseContext::Instance();
    CPulseContext::Lock lock(pulse);
    auto found = m_streams.find(port);
    if (found != m_streams.end()) {
        const pa_stream_state_t state = pa_stream_get_state(found->second.stream);
        // A working stream keeps its old volume; the argument counts only for a new one.
        if (PA_STREAM_IS_GOOD(state))
            return;
        CloseStream(port); // failed with a server that went away
    }
    pa_context* const context = pulse.Connected();
    if (!context) {
        ReportSilenceOnce();
        return;
    }
    if (!m_shutdownRegistered) {
        pulse.AddShutdownStep([this] { CloseAllStreams(); });
        m_shutdownRegistered = true;
    }
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = kSampleRate_hz;
    spec.channels = 1;
    pa_stream* const stream = pa_stream_new(context, "NyPlaySDK sound", &spec, nullptr);
    if (!stream) {
        ReportSilenceOnce();
        return;
    }
    // A value of -1 leaves the choice to the server; only the target length is set.
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.tlength = kTargetLength_bytes;
    attributes.prebuf = static_cast<uint32_t>(-1);
    attributes.minreq = static_cast<uint32_t>(-1);
    attributes.fragsize = static_cast<uint32_t>(-1);
    // Returns before the stream is ready; until then Write drops its samples.
    if (pa_stream_connect_playback(stream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0) {
        pa_stream_unref(stream);
        ReportSilenceOnce();
        return;
    }
    m_streams[port] = PortStream{stream, volume};
}

void CSoundOutput::Stop(int port)
{
    CPulseContext::Lock lock(CPulseContext::Instance());
    CloseStream(port);
}

void CSoundOutput::SetVolume(int port, int volume)
{
    CPulseContext::Lock lock(CPulseContext::Instance());
    auto found = m_streams.find(port);
    if (found != m_streams.end())
        found->second.volume = volume;
}

void CSoundOutput::Write(int port, QByteArray pcm)
{
    CPulseContext::Lock lock(CPulseContext::Instance());
    auto found = m_streams.find(port);
    if (found == m_streams.end() || pa_stream_get_state(found->second.stream) != PA_STREAM_READY)
        return;
    const size_t writable = pa_stream_writable_size(found->second.stream);
    if (writable == static_cast<size_t>(-1))
        return;
    // Clearing the lowest bit keeps to whole samples: with 1001 bytes writable and 1280 given,
    // 1000 bytes (500 samples) go out.
    const size_t length = std::min(writable, static_cast<size_t>(pcm.size())) & ~size_t(1);
    if (length == 0)
        return;
    ScaleVolume(reinterpret_cast<int16_t*>(pcm.data()), length / 2, found->second.volume);
    // Without a free callback libpulse copies the data, so pcm may go on return.
    pa_stream_write(found->second.stream, pcm.constData(), length, nullptr, 0, PA_SEEK_RELATIVE);
}

void CSoundOutput::CloseStream(int port)
{
    auto found = m_streams.find(port);
    if (found == m_streams.end())
        return;
    pa_stream* const stream = found->second.stream;
    m_streams.erase(found);
    CPulseContext::ReleaseStream(stream);
}

// Runs as a shutdown step with both locks held, so it must not take a Lock itself. CloseStream
// erases the entry, hence begin() afresh each round.
void CSoundOutput::CloseAllStreams()
{
    while (!m_streams.empty())
        CloseStream(m_streams.begin()->first);
}

void CSoundOutput::ReportSilenceOnce()
{
    if (m_silenceReported)
        return;
    m_silenceReported = true;
    qWarning("NyPlaySDK: no sound server for 8 kHz mono sound; sound plays silently");
}
