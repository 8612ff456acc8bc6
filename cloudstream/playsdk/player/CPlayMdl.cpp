/*
 * Maps integer handles to players and passes each call on to the player behind its handle. A
 * lookup copies the shared pointer under the registry lock and works on the player after releasing
 * it, so a close on another thread only drops the map's reference. Sound belongs to one handle at
 * a time, switched under a lock of its own. Pictures, audio and events travel the other way,
 * through the one callback of each kind that serves all players.
 */
#include "CPlayMdl.h"

#include "CPlayUnit.h"
#include "H264VideoRender.h"
#include "PlaySdkLogTag.h"
#include "SdkLog.h"

#include <algorithm>
#include <system_error>
#include <thread>

CPlayMdl& CPlayMdl::Instance()
{
    // Only the pointer is static, so no destructor runs at exit; C++ guarantees that concurrent
    // first calls construct the object once.
    static CPlayMdl* const registry = new CPlayMdl;
    return *registry;
}

int CPlayMdl::OpenStream(int transmode, unsigned long window)
{
    SdkLog(2, kPlaySdkLogTag, "before CPlayMdl::OpenStream");
    std::shared_ptr<CPlayUnit> unit;
    int handle = 0;
    {
        std::lock_guard<std::mutex> lock(m_registryLock);
        // Incremented before use, so the first handle is 1, and closing a player does not free its
        // number for reuse.
        handle = ++m_handleCounter;
        unit = std::make_shared<CPlayUnit>(handle, transmode, window, *this);
        m_players[handle] = unit;
    }
    // Started after the lock is released and the handle is in the map, so a lookup from the
    // player's own threads finds it and does not block here.
    unit->Start();
    SdkLog(2, kPlaySdkLogTag, "after CPlayMdl::OpenStream, handle=%d", handle);
    return handle;
}

bool CPlayMdl::CloseStream(int handle)
{
    SdkLog(2, kPlaySdkLogTag, "CPlayMdl::CloseStream, handle=%d", handle);
    std::shared_ptr<CPlayUnit> unit;
    {
        std::lock_guard<std::mutex> lock(m_registryLock);
        auto it = m_players.find(handle);
        if (it != m_players.end()) {
            // Of two concurrent closes only one takes the pointer; the other finds no entry and
            // still returns true. The lock ends before the stopping, since a callback being waited
            // for may itself need a lookup.
            unit = std::move(it->second);
            m_players.erase(it);
        }
    }
    if (unit) {
        unit->StopCallbacks();
        // A callback, and a player thread, may not wait for threads: the waiting is left to another.
        if (H264VideoRender::IsAnyPlayerThread() || CallbackGate::InACallback())
            StopOnItsOwnThread(std::move(unit));
        else
            unit->Stop();
    }
    // Freed here, or by the last export still using it.
    unit.reset();
    SdkLog(2, kPlaySdkLogTag, "after CPlayMdl::CloseStream");
    return true;
}

std::shared_ptr<CPlayUnit> CPlayMdl::Find(int handle)
{
    std::lock_guard<std::mutex> lock(m_registryLock);
    auto it = m_players.find(handle);
    return it == m_players.end() ? nullptr : it->second;
}

void CPlayMdl::StopOnItsOwnThread(std::shared_ptr<CPlayUnit> unit)
{
    // Waits for the closing callback to return, then for the player's threads to end.
    auto* closing = new std::shared_ptr<CPlayUnit>(std::move(unit));
    // The thread gets a raw pointer to a heap-held reference: had the lambda owned the reference,
    // a failed thread start would destroy it and perhaps the player with it.
    try {
        std::thread([closing] {
            (*closing)->Stop();
            delete closing;
            SdkLog(2, kPlaySdkLogTag, "CPlayMdl::CloseStream, stopped after its callback");
        }).detach();
    } catch (const std::system_error&) {
        // Its callbacks stopped, its threads told to stop, never freed: freeing it would pull the
        // running callback's player away.
        (*closing)->Stop();
        SdkLog(4, kPlaySdkLogTag, "CPlayMdl::CloseStream, no thread to stop handle=%d", (*closing)->handle());
    }
}

bool CPlayMdl::InputFrame(int handle, const Corv_Play_Frame& frame, bool immediate)
{
    const std::shared_ptr<CPlayUnit> unit = Find(handle);
    return unit && unit->InputFrame(frame, immediate) >= 0;
}

void CPlayMdl::PlaySound(int handle)
{
    SdkLog(2, kPlaySdkLogTag, "CPlayMdl::PlaySound, handle=%d", handle);
    // Lock order: m_soundLock first, then m_registryLock inside Find. Taking them the other way
    // round elsewhere could deadlock.
    std::lock_guard<std::mutex> lock(m_soundLock);
    if (m_soundOwner.load() != -1) {
        if (std::shared_ptr<CPlayUnit> owner = Find(m_soundOwner.load()))
            owner->SetSoundOn(false);
        m_soundOwner.store(-1);
    }
    if (std::shared_ptr<CPlayUnit> unit = Find(handle)) {
        unit->OpenSound();
        unit->SetSoundOn(true);
    }
    m_soundOwner.store(handle);
}

void CPlayMdl::StopSound()
{
    SdkLog(2, kPlaySdkLogTag, "CPlayMdl::StopSound");
    std::lock_guard<std::mutex> lock(m_soundLock);
    // With no owner the lookup is for -1, which matches no player, so nothing is muted.
    if (std::shared_ptr<CPlayUnit> owner = Find(m_soundOwner.load()))
        owner->SetSoundOn(false);
    m_soundOwner.store(-1);
}

void CPlayMdl::SetDisplayCallBack(Corv_Play_DisplayCallBack cb, void* user)
{
    m_displayCB.Set(cb, user);
}

void CPlayMdl::SetAudioCallBack(Corv_Play_AudioCallBack cb, void* user)
{
    m_audioCB.Set(cb, user);
}

void CPlayMdl::SetEventCallBack(Corv_Play_EventCallBack cb, void* user)
{
    m_eventCB.Set(cb, user);
}

void CPlayMdl::CallDisplay(int handle, uint8_t* picture, int size, int width, int height, int time)
{
    // The pair is copied and its lock released before the call, so the callback may itself replace
    // the callback; a call already past this point still uses the old pair.
    const auto [cb, user] = m_displayCB.Get();
    if (cb)
        cb(handle, picture, size, width, height, time, user);
}

bool CPlayMdl::CallAudio(int handle, const void* data, int size, int time, int kind)
{
    const auto [cb, user] = m_audioCB.Get();
    return cb ? cb(handle, data, size, time, kind, user) : true;
}

void CPlayMdl::CallEvent(int handle, int type, const char* text, int value)
{
    const auto [cb, user] = m_eventCB.Get();
    if (cb)
        cb(handle, type, text, value, user);
}

bool CPlayMdl::hasAudioCallback() const
{
    return m_audioCB.Get().first != nullptr;
}

void CPlayMdl::SetDisplayBuffer(int n)
{
    // Clamped before multiplying, so a huge n cannot overflow: 5 gives 200 ms, 20 becomes 15 and
    // gives 600 ms, -3 gives 0.
    m_displayBuffer_ms.store(std::clamp(n, 0, kDisplayBufferMaxSteps) * kDisplayBufferStepMs);
}
