#pragma once

#include "CorvanePlaysdk.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

class CPlayUnit;

// The process-wide registry of players behind the exported functions: handles, the callbacks
// and the settings every player reads. Made by the first exported call that needs it and never
// destroyed (a player thread may still call back while the process ends). Any thread.
class CPlayMdl
{
public:
    static constexpr int kDisplayBufferStepMs = 40;
    static constexpr int kDisplayBufferMaxSteps = 15;

    static CPlayMdl& Instance();
    virtual ~CPlayMdl() = default;

    int OpenStream(int transmode, unsigned long window);
    // No callback of the player begins once it has returned. From a callback, or a player's
    // thread, which cannot wait for threads, the player is then stopped and freed on a thread of
    // its own; otherwise the callbacks running have returned and its threads have ended.
    bool CloseStream(int handle);
    // A reference to the player, taken under the registry lock: a concurrent close cannot free
    // it while the caller uses it. Null for an unknown handle.
    std::shared_ptr<CPlayUnit> Find(int handle);
    // The registry lock only finds the player: a callback of an immediate frame runs in here and
    // may call any export. False for an unknown handle or a refused frame.
    bool InputFrame(int handle, const Corv_Play_Frame& frame, bool immediate);

    void PlaySound(int handle);
    void StopSound();
    int soundOwner() const { return m_soundOwner.load(); }

    void SetDisplayCallBack(Corv_Play_DisplayCallBack cb, void* user);
    void SetAudioCallBack(Corv_Play_AudioCallBack cb, void* user);
    void SetEventCallBack(Corv_Play_EventCallBack cb, void* user);
    // Player threads: call the callback when one is set. CallAudio is true without a callback.
    void CallDisplay(int handle, uint8_t* picture, int size, int width, int height, int time);
    bool CallAudio(int handle, const void* data, int size, int time, int kind);
    void CallEvent(int handle, int type, const char* text, int value);
    bool hasAudioCallback() const;

    void SetDecoderType(int type) { m_decoderType.store(type); }
    int decoderType() const { return m_decoderType.load(); }
    // n x 40 ms, n clamped to 0..15.
    void SetDisplayBuffer(int n);
    const std::atomic<int>& displayBuffer_ms() const { return m_displayBuffer_ms; }

private:
    CPlayMdl() = default;
    static void StopOnItsOwnThread(std::shared_ptr<CPlayUnit> unit);

    // A callback and its user pointer, read and written together.
    template <typename Fn>
    struct Callback
    {
        mutable std::mutex lock;
        Fn fn = nullptr;
        void* user = nullptr;
        void Set(Fn newFn, void* newUser)
        {
            std::lock_guard<std::mutex> guard(lock);
            fn = newFn;
            user = newUser;
        }
        std::pair<Fn, void*> Get() const
        {
            std::lock_guard<std::mutex> guard(lock);
            return {fn, user};
        }
    };

    // Held for lookups and changes of the map alone, never while a player works or calls back.
    std::mutex m_registryLock;
    int m_handleCounter = 0;
    std::map<int, std::shared_ptr<CPlayUnit>> m_players;

    std::mutex m_soundLock; // PlaySound and StopSound, one at a time
    std::atomic<int> m_soundOwner{-1};

    Callback<Corv_Play_DisplayCallBack> m_displayCB;
    Callback<Corv_Play_AudioCallBack> m_audioCB;
    Callback<Corv_Play_EventCallBack> m_eventCB;
    std::atomic<int> m_decoderType{0};
    std::atomic<int> m_displayBuffer_ms{200};
};
