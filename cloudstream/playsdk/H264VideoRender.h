#pragma once

#include "CDecVideoFrameList.h"
#include "COSThread.h"
#include "CPicturePool.h"
#include "CTimer.h"
#include "DecDelivery.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class CDecGraph;
class IDecListener;

// The timing side of one decode graph: the compressed-frame queue and the render thread that
// decodes each frame at its render time, the audio buffer pool and the audio thread that hands
// it to the listener.
class H264VideoRender
{
public:
    static constexpr int kAudioSlots = 100;
    static constexpr int kAudioSlotBytes = 8192;
    // A paused player shows its last picture again this often.
    static constexpr uint64_t kRepeatIntervalMs = 40;
    // Nothing rendered for this long with nothing waiting: playback ran dry.
    static constexpr uint64_t kDryIntervalMs = 200;
    // The render thread's longest rest while frames wait or the player is paused: the repeat
    // check needs no finer steps, and a retimed queue (a new speed) is looked at again within
    // it. With nothing waiting it rests until the dry check is due: a queued frame wakes it.
    static constexpr uint64_t kLongestRestMs = kRepeatIntervalMs;
    static constexpr int kAudioIdleSleepMs = 15;

    explicit H264VideoRender(CDecGraph& graph);
    H264VideoRender(const H264VideoRender&) = delete;
    H264VideoRender& operator=(const H264VideoRender&) = delete;
    virtual ~H264VideoRender();

    // Caller's thread, before the threads run.
    void Init(int port, IDecListener* listener, int queueCapacity);

    // Render thread (tests call it directly): one step; 0 after a frame, -1 when idle. What the
    // step hands the listener is delivered after the render lock is let go.
    int RenderStep();
    // Render thread, after an idle step: how long it may rest before the next step is due.
    uint64_t RestMs() const;
    // Input thread, after a frame due at renderTick_ms was queued: the render thread looks at it
    // by then.
    void FrameQueued(uint64_t renderTick_ms) { m_timer.WakeBy(renderTick_ms); }
    // Any thread but the render thread within a step: body runs between two render steps, so
    // that a frame the step took is decoded and recorded wholly before body or wholly after.
    template <typename Body>
    void BetweenSteps(Body body)
    {
        std::lock_guard<std::mutex> lock(m_renderLock);
        body();
    }
    // Caller's thread.
    void StartRenderThread();
    // Input thread, at the first audio for the pool.
    void StartAudioThread();
    // Caller's thread: pauses, then stops and joins both threads. On one of those threads (a
    // callback closing its own player) the thread is only told to stop: it cannot wait for itself.
    void Stop();
    // True on the render or audio thread of any player.
    static bool IsAnyPlayerThread();
    // True on this player's audio thread.
    bool OnAudioThread() const;

    // Any thread.
    void SetPaused(bool paused)
    {
        m_paused.store(paused);
        m_timer.Wake();
    }
    bool paused() const { return m_paused.load(); }
    bool audioThreadStarted() const;

    CDecVideoFrameList& frames() { return m_frames; }
    const CDecVideoFrameList& frames() const { return m_frames; }
    CPicturePool& audioPool() { return m_audioPool; }
    // Any thread: the sound buffers not handed out yet, the one the audio thread holds included.
    int SoundWaiting() const { return m_audioPool.ReadyCount() + (m_soundHeld.load() ? 1 : 0); }

private:
    // Render lock held: what the step does, its callbacks left in delivery.
    int NextStep(uint64_t now, DecDelivery& delivery);
    void AudioThread();

    CDecGraph& m_graph;
    CDecVideoFrameList m_frames;
    CPicturePool m_audioPool;
    IDecListener* m_listener = nullptr;
    int m_port = 0;
    std::mutex m_renderLock;
    std::atomic<uint64_t> m_lastRenderTick{0};
    std::atomic<bool> m_paused{true};
    mutable std::mutex m_audioThreadLock; // start and stop of the audio thread
    COSThread m_audioThread;
    std::atomic<bool> m_audioStop{false};
    std::atomic<bool> m_audioWanted{false};
    std::atomic<bool> m_soundHeld{false}; // the audio thread holds a buffer it has not handed out
    // Last: its thread runs render steps on the members above until stopped.
    CTimer m_timer;
};
