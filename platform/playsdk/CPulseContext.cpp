#include "CPulseContext.h"

#include <QCoreApplication>

#include <chrono>

namespace {

// Tries at a server before it counts as absent, with pauses from 10 ms doubling to 640 ms between
// them: a server on a busy machine takes waiting connections only every so often.
constexpr int kConnectTries = 8;
constexpr int kFirstRetryPause_ms = 10;

// Ends the context when the process ends or the SDK is unloaded, if the application did not.
struct ShutdownAtUnload
{
    ~ShutdownAtUnload() { CPulseContext::Instance().Shutdown(); }
};

} // namespace

CPulseContext& CPulseContext::Instance()
{
    static CPulseContext* const pulse = [] {
        auto* made = new CPulseContext;
        static ShutdownAtUnload atUnload;
        // The capture callback reaches into the caller's objects: end before the application's
        // objects go rather than at the process's end.
        if (QCoreApplication::instance())
            qAddPostRoutine([] { CPulseContext::Instance().Shutdown(); });
        return made;
    }();
    return *pulse;
}

CPulseContext::Lock::Lock(CPulseContext& pulse)
    : m_pulse(pulse)
    , m_onAudioThread(pulse.OnAudioThread())
{
    if (m_onAudioThread)
        return;
    m_life = std::unique_lock<std::mutex>(pulse.m_lifeMutex);
    if (pulse.m_loop)
        pa_threaded_mainloop_lock(pulse.m_loop);
}

CPulseContext::Lock::~Lock()
{
    // Connected() may have made the loop meanwhile; it left it locked for this Lock.
    if (!m_onAudioThread && m_pulse.m_loop)
        pa_threaded_mainloop_unlock(m_pulse.m_loop);
}

bool CPulseContext::OnAudioThread() const
{
    return m_audioThread.load() == std::this_thread::get_id();
}

pa_context* CPulseContext::Connected()
{
    if (m_ended)
        return nullptr;
    if (!m_loop) {
        pa_threaded_mainloop* const loop = pa_threaded_mainloop_new();
        if (!loop)
            return nullptr;
        pa_threaded_mainloop_set_name(loop, "NyPlaySDK audio");
        if (pa_threaded_mainloop_start(loop) < 0) {
            pa_threaded_mainloop_free(loop);
            return nullptr;
        }
        pa_threaded_mainloop_lock(loop);
        m_loop = loop;
    }
    if (m_context) {
        const pa_context_state_t state = pa_context_get_state(m_context);
        if (state == PA_CONTEXT_READY)
            return m_context;
        // A server that went away: its streams have failed with it; a new context may find it back.
        ReleaseContext();
    }
    // The audio thread cannot wait for itself.
    if (OnAudioThread())
        return nullptr;
    // A server with more connections waiting than it has taken yet (PulseAudio lets five wait)
    // refuses the next one at once, as an absent server does: tries over a while tell a busy
    // server from none. Once none was found, one try a call, so that sound without a server does
    // not hold every call.
    int pause_ms = kFirstRetryPause_ms;
    for (int tries = 1;; ++tries) {
        if (pa_context* const context = Connect()) {
            m_serverMissing = false;
            return context;
        }
        if (tries == kConnectTries || m_serverMissing) {
            m_serverMissing = true;
            return nullptr;
        }
        pa_threaded_mainloop_unlock(m_loop);
        std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
        pa_threaded_mainloop_lock(m_loop);
        pause_ms *= 2;
    }
}

pa_context* CPulseContext::Connect()
{
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "NyPlaySDK");
    if (!m_context)
        return nullptr;
    pa_context_set_state_callback(m_context, &CPulseContext::OnContextState, this);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
        ReleaseContext();
        return nullptr;
    }
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(m_context);
        if (state == PA_CONTEXT_READY)
            return m_context;
        if (!PA_CONTEXT_IS_GOOD(state)) {
            ReleaseContext();
            return nullptr;
        }
        Wait();
    }
}

void CPulseContext::Wait()
{
    pa_threaded_mainloop_wait(m_loop);
}

void CPulseContext::Signal()
{
    pa_threaded_mainloop_signal(m_loop, 0);
}

void CPulseContext::AddShutdownStep(std::function<void()> step)
{
    m_shutdownSteps.push_back(std::move(step));
}

void CPulseContext::ReleaseContext()
{
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
}

void CPulseContext::OnContextState(pa_context*, void* self)
{
    auto* const pulse = static_cast<CPulseContext*>(self);
    pulse->m_audioThread.store(std::this_thread::get_id());
    pulse->Signal();
}

void CPulseContext::ReleaseStream(pa_stream* stream)
{
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    if (pa_stream_get_state(stream) == PA_STREAM_CREATING) {
        // The reference is let go when the stream ends.
        pa_stream_set_state_callback(stream, &CPulseContext::DisconnectWhenMade, nullptr);
        return;
    }
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
}

void CPulseContext::DisconnectWhenMade(pa_stream* stream, void*)
{
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        pa_stream_disconnect(stream);
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_unref(stream);
        break;
    default:
        break;
    }
}

void CPulseContext::Shutdown()
{
    // From inside a stream's callback the loop could not be stopped; the process's end (or the
    // unloading) comes back here from another thread.
    if (OnAudioThread())
        return;
    std::lock_guard<std::mutex> life(m_lifeMutex);
    if (m_ended)
        return;
    m_ended = true;
    if (!m_loop)
        return;
    pa_threaded_mainloop_lock(m_loop);
    for (const auto& step : m_shutdownSteps)
        step();
    m_shutdownSteps.clear();
    if (m_context)
        ReleaseContext();
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
}
