#pragma once

#include "CDecPictureStore.h"
#include "CRenderManager.h"
#include "CallbackGate.h"
#include "CorvPlayFrame.h"
#include "IDecListener.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

class CDecGraph;
class CPlayMdl;

// One player: its decode graph, its outputs, colour settings and input statistics. Created and
// started by the registry on the caller's thread of open; the graph's render thread calls
// onVideoFrame and onEvent, its audio thread onAudioData. Settings are atomics, so any caller's
// thread may change them while the threads run.
class CPlayUnit : public IDecListener
{
public:
    static constexpr int kStatisticsEntries = 200;
    static constexpr uint64_t kStatisticsWindowMs = 1000;
    static constexpr int kColourNeutral = 64;
    static constexpr int kColourMax = 128;

    CPlayUnit(int handle, int transmode, unsigned long window, CPlayMdl& playMdl);
    ~CPlayUnit() override;
    CPlayUnit(const CPlayUnit&) = delete;
    CPlayUnit& operator=(const CPlayUnit&) = delete;

    // Caller's thread, once after construction.
    void Start();
    // Any thread, from a callback too: no callback of the player begins once it has returned.
    void StopCallbacks() { m_callbacks.Close(); }
    // Caller's thread of close, after StopCallbacks: waits for the callbacks running (at once on
    // a thread that runs one), then threads stopped and joined, outputs closed.
    void Stop();

    // Any caller's thread (the graph takes one input at a time): 0 or more when taken.
    int InputFrame(const Corv_Play_Frame& frame, bool immediate);
    void Pause(bool pause);
    // info[0] frames, info[1] bits received in the last second.
    void GetPlayInfo(int info[2]) const;
    // Settings 0..128 (clamped), stored in working form.
    void SetColor(int brightness, int contrast, int saturation, int hue);
    void GetColor(int& brightness, int& contrast, int& saturation, int& hue) const;
    // Caller's thread of PlaySound: the sound output made (once) at the player's volume.
    void OpenSound();
    void SetSoundOn(bool on) { m_soundOn.store(on); }
    bool soundOn() const { return m_soundOn.load(); }

    // The buffer lock, held by a caller from LockAndGetBuffer to ReleaseBuffer, with the
    // current picture held unchanged meanwhile; decoding goes on into other pictures.
    uint8_t* LockAndGetBuffer(int& width, int& height);
    void ReleaseBuffer();
    std::mutex& bufferLock() { return m_bufferLock; }

    int handle() const { return m_handle; }
    CDecGraph& graph() { return *m_graph; }
    CRenderManager& renderManager() { return m_renderManager; }

    bool onAudioData(const uint8_t* data, int size, int time, int bitsPerSample, int samplesPerSec,
                     int channels) override;
    void onVideoFrame(uint8_t* picture, int time, int width, int height) override;
    void onEvent(int type, const char* text, int value) override;
    // The colour adjustment, before the picture is shown or handed out.
    void onPictureDecoded(uint8_t* picture, int width, int height) override;

private:
    struct Arrival
    {
        uint64_t tick_ms;
        int size_bytes;
    };

    const int m_handle;
    const int m_transmode;
    const unsigned long m_window;
    CPlayMdl& m_playMdl;
    // Every callback to the caller passes through it.
    CallbackGate m_callbacks;
    CRenderManager m_renderManager;
    std::atomic<bool> m_soundOn{false};
    int m_volume_percent = 100;

    mutable std::mutex m_statisticsLock;
    std::deque<Arrival> m_arrivals;

    std::atomic<int> m_brightnessOffset{0};
    std::atomic<int> m_contrastGain{128};
    std::atomic<int> m_saturation{kColourNeutral};
    std::atomic<int> m_hueDegrees{0};

    // Audio thread: the format last announced to the audio callback.
    int m_lastBits = 0;
    int m_lastRate = 0;
    int m_lastChannels = 0;

    std::mutex m_bufferLock;
    std::atomic<bool> m_bufferLocked{false};
    // Last: its threads call back into the members above until stopped.
    std::unique_ptr<CDecGraph> m_graph;
    // Under the buffer lock: the picture a caller holds. After the graph, so let go before it.
    CDecPictureStore::Lease m_heldPicture;
};
