// The exported functions: each finds the registry (making it on first use), looks the player up
// and keeps a reference to it for the call; no exception leaves them.
#include "CorvanePlaysdk.h"

#include "CDecGraph.h"
#include "CPlayMdl.h"
#include "CPlayUnit.h"
#include "PlaySdkLogTag.h"
#include "SdkLog.h"
#include "StreamTimeLine.h"

extern "C" {
#include <libavcodec/jni.h>
}

#include <memory>

namespace {

// Runs body with the player of handle; unknown handles and exceptions give fallback.
template <typename Result, typename Body>
Result WithUnit(int handle, Result fallback, Body body)
{
    try {
        // The shared pointer keeps the player alive until body has returned, even if another
        // thread closes the handle meanwhile.
        if (std::shared_ptr<CPlayUnit> unit = CPlayMdl::Instance().Find(handle))
            return body(*unit);
    } catch (...) {
        // Falls through to the fallback, so a caller gets the same answer for a failed call as for
        // an unknown handle; only the log tells them apart.
        SdkLog(4, kPlaySdkLogTag, "handle=%d, call failed with an exception", handle);
    }
    return fallback;
}

template <typename Body>
bool Guarded(Body body)
{
    try {
        // Getting the registry is inside the try, so a failure to make it is caught as well. The
        // result says only that body threw nothing; what the registry answered has to be carried
        // out through a captured variable.
        body(CPlayMdl::Instance());
        return true;
    } catch (...) {
        SdkLog(4, kPlaySdkLogTag, "call failed with an exception");
        return false;
    }
}

} // namespace

extern "C" {

bool Corv_Play_SetDisplayCallBack(Corv_Play_DisplayCallBack cb, void* user)
{
    // True means that setting the callback raised no exception.
    return Guarded([&](CPlayMdl& mdl) { mdl.SetDisplayCallBack(cb, user); });
}

bool Corv_Play_SetAudioCallBack(Corv_Play_AudioCallBack cb, void* user)
{
    return Guarded([&](CPlayMdl& mdl) { mdl.SetAudioCallBack(cb, user); });
}

bool Corv_Play_SetEventCallBack(Corv_Play_EventCallBack cb, void* user)
{
    return Guarded([&](CPlayMdl& mdl) { mdl.SetEventCallBack(cb, user); });
}

int Corv_Play_OpenStream(int transmode, unsigned long window)
{
    int handle = 0;
    // The handle stays 0 if opening throws, and no player has that number because handles start at
    // 1.
    Guarded([&](CPlayMdl& mdl) { handle = mdl.OpenStream(transmode, window); });
    return handle;
}

bool Corv_Play_CloseStream(int handle)
{
    Guarded([&](CPlayMdl& mdl) { mdl.CloseStream(handle); });
    return true;
}

bool Corv_Play_InputFrame(int handle, const Corv_Play_Frame* frame, int immediate)
{
    if (!frame)
        return false;
    bool taken = false;
    // Only the low byte decides: 1 is immediate, 256 is not. If the call throws, taken keeps its
    // false.
    Guarded([&](CPlayMdl& mdl) { taken = mdl.InputFrame(handle, *frame, (immediate & 0xFF) != 0); });
    return taken;
}

bool Corv_Play_PlaySound(int handle)
{
    Guarded([&](CPlayMdl& mdl) { mdl.PlaySound(handle); });
    return true;
}

bool Corv_Play_StopSound(void)
{
    Guarded([](CPlayMdl& mdl) { mdl.StopSound(); });
    return true;
}

bool Corv_Play_SetSpeed(int handle, int speed)
{
    SdkLog(2, kPlaySdkLogTag, "set speed, %d\n", speed);
    // WithUnit needs a result type, so calls without an answer return a 0 that is thrown away. The
    // function reports true for an unknown handle too.
    WithUnit(handle, 0, [&](CPlayUnit& unit) {
        unit.graph().SetSpeed(speed);
        return 0;
    });
    return true;
}

bool Corv_Play_Pause(int handle, int pause)
{
    SdkLog(2, kPlaySdkLogTag, "pause, %d\n", pause & 0xFF);
    WithUnit(handle, 0, [&](CPlayUnit& unit) {
        // The low byte counts here as well, so 256 resumes the player.
        unit.Pause((pause & 0xFF) != 0);
        return 0;
    });
    return true;
}

bool Corv_Play_PlayOne(int)
{
    SdkLog(2, kPlaySdkLogTag, "play one\n");
    return true;
}

bool Corv_Play_Reset(int handle)
{
    WithUnit(handle, 0, [](CPlayUnit& unit) {
        unit.graph().Reset();
        return 0;
    });
    return true;
}

int Corv_Play_GetCurTime(int handle)
{
    return WithUnit(
        handle, 0, [](CPlayUnit& unit) { return CallbackTime_ms(unit.graph().currentTime()); });
}

bool Corv_Play_GetPlayInfo(int handle, int* info)
{
    if (!info)
        return true;
    // Cleared before the player is looked up, so an unknown handle reads as no frames and no bits.
    // The caller's array must have room for two ints.
    info[0] = 0;
    info[1] = 0;
    WithUnit(handle, 0, [&](CPlayUnit& unit) {
        unit.GetPlayInfo(info);
        return 0;
    });
    return true;
}

int Corv_Play_StartConvMp4(int handle, const char* path)
{
    // The fallback 0 equals the answer for a writer that could not be made, so an unknown handle
    // looks the same to the caller.
    return WithUnit(handle, 0, [&](CPlayUnit& unit) { return unit.graph().StartConvMp4(path); });
}

bool Corv_Play_StopConvMp4(int handle)
{
    return WithUnit(handle, true, [](CPlayUnit& unit) { return unit.graph().StopConvMp4() >= 0; });
}

int Corv_Play_GetRemainFrameCount(int handle)
{
    return WithUnit(handle, 0, [](CPlayUnit& unit) { return unit.graph().RemainingFrames(); });
}

bool Corv_Play_SetLogLevel(int level)
{
    // The level takes no handle and so is not set per player. Guarded serves here to keep
    // exceptions in, and makes the registry if it does not exist yet.
    Guarded([&](CPlayMdl&) { SdkSetLogLevel(level); });
    return true;
}

bool Corv_Play_SetColor(int handle, int brightness, int contrast, int saturation, int hue)
{
    WithUnit(handle, 0, [&](CPlayUnit& unit) {
        unit.SetColor(brightness, contrast, saturation, hue);
        return 0;
    });
    return true;
}

bool Corv_Play_GetColor(int handle, int* brightness, int* contrast, int* saturation, int* hue)
{
    // One null pointer is enough for nothing to be written, and the answer is still true.
    if (!brightness || !contrast || !saturation || !hue)
        return true;
    // For an unknown handle the four targets keep their old values, unlike GetPlayInfo, which
    // clears its array first.
    WithUnit(handle, 0, [&](CPlayUnit& unit) {
        unit.GetColor(*brightness, *contrast, *saturation, *hue);
        return 0;
    });
    return true;
}

bool Corv_Play_SetJVM(void* vm)
{
    // Only FFmpeg's Android decoders use the machine. A build without them (Debian's) answers
    // AVERROR(ENOSYS) and decodes the same, so the answer changes nothing for the caller.
    av_jni_set_java_vm(vm, nullptr);
    return true;
}

void Corv_Play_SetDecType(int type)
{
    // CPlayUnit reads the type once, in its constructor, so players already open keep their
    // decoder choice.
    Guarded([&](CPlayMdl& mdl) { mdl.SetDecoderType(type); });
}

int Corv_Play_GetDecType(int handle)
{
    // An unknown handle gives 0, the same as hardware decoding.
    return WithUnit(handle, 0, [](CPlayUnit& unit) { return unit.graph().softwareDecoding() ? 1 : 0; });
}

bool Corv_Play_SetDisplyBuf(int n)
{
    Guarded([&](CPlayMdl& mdl) { mdl.SetDisplayBuffer(n); });
    return true;
}

uint8_t* Corv_Play_LockAndGetBuffer(int handle, int* width, int* height)
{
    // WithUnit's reference ends with this call, but the lock and the picture stay held inside the
    // player until Corv_Play_ReleaseBuffer.
    return WithUnit(handle, static_cast<uint8_t*>(nullptr), [&](CPlayUnit& unit) {
        int w = 0;
        int h = 0;
        uint8_t* picture = unit.LockAndGetBuffer(w, h);
        // The size is written only when both pointers are given; the picture is returned either
        // way. Without a picture neither is touched, yet the lock is held and must be released.
        if (picture && width && height) {
            *width = w;
            *height = h;
        }
        return picture;
    });
}

void Corv_Play_ReleaseBuffer(int handle)
{
    // Has to run on the thread that took the lock, since a std::mutex may be unlocked only by its
    // owner. When nothing is locked the player ignores the call.
    WithUnit(handle, 0, [](CPlayUnit& unit) {
        unit.ReleaseBuffer();
        return 0;
    });
}

} // extern "C"
