#pragma once

#include <pulse/context.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The SDK's own connection to the sound server: one PulseAudio threaded main loop (the SDK's audio
// thread) and one context on it, made at first use and ended by the SDK itself when the
// application object or the process goes, whatever the caller left open. Every stream of the SDK
// lives on this context and is touched only under a Lock.
//
// Qt Multimedia is not used: its PulseAudio back end keeps its own main loop in a global object
// that goes in the exit handlers while its streams may still be called back, so an ending right
// after sound or capture could abort inside libpulse.
class CPulseContext
{
public:
    // Lives as long as the process: a decode thread may still write sound after main returned.
    static CPulseContext& Instance();

    // Holds the main loop for one SDK call; on the audio thread itself (inside a stream's
    // callback) the loop is held already and nothing more is taken. While held, the context
    // cannot end.
    class Lock
    {
    public:
        explicit Lock(CPulseContext& pulse);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        CPulseContext& m_pulse;
        bool m_onAudioThread = false;
        std::unique_lock<std::mutex> m_life;
    };

    // Under a Lock: the ready context, connecting (and waiting) first when needed; null without a
    // server or once ended. A context that failed is replaced. A server that refuses is tried
    // again for about a second, the main loop let go meanwhile; after a server was not found,
    // once a call until one is.
    pa_context* Connected();
    // Under a Lock: waits for the audio thread's Signal; the lock is let go meanwhile.
    void Wait();
    // On the audio thread: wakes a Wait.
    void Signal();
    // True inside a stream's callback, where nothing may Wait.
    bool OnAudioThread() const;
    // Under a Lock: the function runs at the end, on the audio thread's lock, before the context
    // goes; it releases the streams of one part of the SDK.
    void AddShutdownStep(std::function<void()> step);

    // Under a Lock: disconnects a stream of the SDK and lets go of its reference. The server
    // refuses to disconnect a stream it has not finished making, which would then live on it as
    // long as the context: such a stream is disconnected as soon as it is made.
    static void ReleaseStream(pa_stream* stream);

    // Streams, then the context, then the main loop: stopped and released in that order. Runs
    // once, from the application's end or the process's (or the SDK's unloading), whichever
    // comes first; SDK calls after it find no context.
    void Shutdown();

private:
    CPulseContext() = default;
    // Under a Lock, off the audio thread: one connection attempt; the ready context or null.
    pa_context* Connect();
    void ReleaseContext();
    static void OnContextState(pa_context* context, void* self);
    static void DisconnectWhenMade(pa_stream* stream, void* unused);

    // Taken by every SDK call around the main loop's own lock, so Shutdown never frees the loop
    // under a caller. The audio thread never takes it (it would wait for a caller that waits for
    // the loop).
    std::mutex m_lifeMutex;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    bool m_ended = false;
    bool m_serverMissing = false;
    std::atomic<std::thread::id> m_audioThread{};
    std::vector<std::function<void()>> m_shutdownSteps;
};
