/*
 * Records mono sound from the sound server and passes it to one callback in blocks of fixed size.
 * Open connects a stream and normally waits until the server has accepted it; after that
 * OnReadable collects arriving bytes in m_pending and Deliver cuts them into blocks. A non-null
 * m_stream means that a capture is open, and Close, a failed connect and shutdown all go through
 * End to clear it.
 */
#include "CAudioCapture.h"

#include "CPulseContext.h"

#include <pulse/stream.h>

#include <cstdint>

CAudioCapture& CAudioCapture::Instance()
{
    static CAudioCapture* capture = new CAudioCapture; // lives as long as the audio thread
    return *capture;
}

bool CAudioCapture::Open(PlayApi_AudioRecordCallBack callback, int bitsPerSample, int samplesPerSecond, int length,
                         void* user)
{
    // The length is in bytes: at 16 bits and 8000 samples a second, 320 bytes make a block of 20
    // ms.
    if (!callback || (bitsPerSample != 8 && bitsPerSample != 16) || samplesPerSecond < 8000 ||
        samplesPerSecond > 48000 || length <= 0 || length > kMaxBuffer_bytes)
        return false;
    CPulseContext& pulse = CPulseContext::Instance();
    CPulseContext::Lock lock(pulse);
    if (m_stream)
        return false;
    pa_context* const context = pulse.Connected();
    if (!context)
        return false;
    // The one instance serves every later Open too, so the step is added just once; without an
    // open stream, End does nothing.
    if (!m_shutdownRegistered) {
        pulse.AddShutdownStep([this] { End(); });
        m_shutdownRegistered = true;
    }
    pa_sample_spec spec{};
    spec.format = bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    spec.rate = static_cast<uint32_t>(samplesPerSecond);
    spec.channels = 1;
    m_stream = pa_stream_new(context, "NyPlaySDK capture", &spec, nullptr);
    if (!m_stream)
        return false;
    // Set before the stream is connected, because OnReadable and Deliver rely on these fields as
    // soon as data arrives.
    m_callback = callback;
    m_user = user;
    m_length = static_cast<size_t>(length);
    m_pending.clear();
    pa_stream_set_state_callback(m_stream, &CAudioCapture::OnState, this);
    pa_stream_set_read_callback(m_stream, &CAudioCapture::OnReadable, this);
    pa_buffer_attr attributes{};
    // The maximum value leaves the buffer limit to the server, while fragsize asks for data in
    // pieces of about one block, which keeps the delay short.
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.fragsize = static_cast<uint32_t>(length);
    if (pa_stream_connect_record(m_stream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY) < 0) {
        End();
        return false;
    }
    // Open answers whether the source takes the format, so it waits for the server's word; from
    // inside the callback it cannot, and a refusal shows as silence.
    if (pulse.OnAudioThread())
        return true;
    // OnState signals each change of state, so the loop looks again until the stream is ready or
    // has failed.
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(m_stream);
        if (state == PA_STREAM_READY)
            return true;
        if (!PA_STREAM_IS_GOOD(state)) {
            End();
            return false;
        }
        pulse.Wait();
    }
}

bool CAudioCapture::Close()
{
    CPulseContext::Lock lock(CPulseContext::Instance());
    return End();
}

bool CAudioCapture::End()
{
    if (!m_stream)
        return false;
    // The fields are cleared before the release, so a late OnReadable for this stream fails its
    // comparison with m_stream and delivers nothing.
    pa_stream* const closing = m_stream;
    m_stream = nullptr;
    m_callback = nullptr;
    m_user = nullptr;
    m_pending.clear();
    CPulseContext::ReleaseStream(closing);
    return true;
}

void CAudioCapture::OnState(pa_stream*, void*)
{
    CPulseContext::Instance().Signal();
}

void CAudioCapture::OnReadable(pa_stream* stream, size_t, void* self)
{
    auto* const capture = static_cast<CAudioCapture*>(self);
    // Everything the server has now; a hole (no data) is skipped.
    while (capture->m_stream == stream && pa_stream_readable_size(stream) > 0) {
        const void* data = nullptr;
        size_t size = 0;
        if (pa_stream_peek(stream, &data, &size) < 0 || size == 0)
            return;
        if (data)
            capture->m_pending.insert(capture->m_pending.end(), static_cast<const char*>(data),
                                      static_cast<const char*>(data) + size);
        // Dropped before Deliver, since the callback may close the capture and the stream must not
        // be touched after that.
        pa_stream_drop(stream);
        capture->Deliver();
    }
}

// With a length of 320 and 700 bytes pending, two blocks go out and 60 bytes stay for the next
// call.
void CAudioCapture::Deliver()
{
    size_t offset = 0;
    // The callback may close the capture (or reopen it); it then no longer owns what is pending.
    pa_stream* const delivering = m_stream;
    // The stream is compared first: after a close m_pending is empty, and size minus offset would
    // wrap round to a huge number.
    while (m_stream == delivering && m_callback && m_pending.size() - offset >= m_length) {
        m_callback(m_pending.data() + offset, static_cast<int>(m_length), m_user);
        offset += m_length;
    }
    if (m_stream == delivering)
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(offset));
}
