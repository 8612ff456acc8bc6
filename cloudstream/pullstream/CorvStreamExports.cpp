// The puller's exports for set-up, callbacks, opening streams and controlling them; each hands on
// to the process-wide registry or to the player.
#include "CStreamMdl.h"
#include "CorvanePullStream.h"
#include "Frame2JPG.h"
#include "PullLibraryLogs.h"
#include "PullLogTag.h"
#include "SdkLog.h"
#include "Utf16ToUtf8.h"

namespace {

// Obtaining the instance matters even where the result is dropped: set-up, exit, the log level and
// incoming signalling call this bare before they turn to the player or the peer library. The
// pointer is dereferenced unchecked, so GetInstance must not return null.
CStreamMdl& Registry()
{
    return *CStreamMdl::GetInstance();
}

// Size of the whole buffer, terminating zero included, which leaves 4,095 bytes for the URL
// itself.
constexpr size_t kOpenExtUrlBytes = 4096;
// The largest accepted value, itself allowed: 128 passes and 129 is refused.
constexpr int kColourMax = 128;

} // namespace

extern "C" {

// The registry is obtained before the peer library is handed callbacks belonging to the same
// class. The result is 0 whatever the three calls do.
int Corv_Stream_Init(void)
{
    Registry();
    RouteFfmpegLogToSdkLog();
    Ali_peerConn_init(CStreamMdl::PeerCallbacks());
    return 0;
}

// Ends the peer connection library only. It closes no port and clears no callback itself.
int Corv_Stream_Exit(void)
{
    Registry();
    Ali_peerConn_exit();
    return 0;
}

// One number goes unchanged to three loggers: the SDK's, the player's and the peer library's.
bool Corv_Stream_SetLogLevel(int level)
{
    Registry();
    SdkSetLogLevel(level);
    Corv_Play_SetLogLevel(level);
    Ali_peerConn_setLogLevel(level);
    return true;
}

// The player is never handed the caller's function, only a static relay of CStreamMdl, and a null
// cb takes that relay out again. Here user goes to the player alone, whereas the audio and event
// setters also store it in the registry.
bool Corv_Stream_SetDisplayCallBack(Corv_Play_DisplayCallBack cb, void* user)
{
    SdkLog(2, kPullLogTag, "setDisplayCallback, cb=%ld", reinterpret_cast<long>(cb));
    // Stored before the relay is installed, so a display call arriving straight afterwards already
    // finds the caller's function.
    Registry().SetDisplayCallBack(cb);
    Corv_Play_SetDisplayCallBack(cb ? &CStreamMdl::PlayDisplayRelay : nullptr, user);
    return true;
}

bool Corv_Stream_SetAudioCallBack(Corv_Play_AudioCallBack cb, void* user)
{
    SdkLog(2, kPullLogTag, "setAudioCallback, cb=%ld", reinterpret_cast<long>(cb));
    Registry().SetAudioCallBack(cb, user);
    Corv_Play_SetAudioCallBack(cb ? &CStreamMdl::PlayAudioRelay : nullptr, user);
    return true;
}

// The relay covers events raised by the player; cb and user are kept in the registry as well, in
// the same order as for display and audio.
bool Corv_Stream_SetEventCallBack(Corv_Stream_EventCallBack cb, void* user)
{
    Registry().SetEventCallBack(cb, user);
    Corv_Play_SetEventCallBack(cb ? &CStreamMdl::PlayEventRelay : nullptr, user);
    return true;
}

// Nothing is installed in the player here, because these frames do not come through it.
bool Corv_Stream_SetStreamCallBack(Corv_Stream_StreamCallBack cb, void* user)
{
    Registry().SetStreamCallBack(cb, user);
    return true;
}

bool Corv_Stream_P2P_SetSignalCallBack(Corv_Stream_SignalCallBack cb, void* user)
{
    SdkLog(2, kPullLogTag, "setP2PSignalCallback, cb=%ld", reinterpret_cast<long>(cb));
    Registry().SetSignalCallBack(cb, user);
    return true;
}

void Corv_Stream_SetQkDumpDir(const char* dir, unsigned len)
{
    Registry().SetDumpDir(dir, len);
}

const char* Corv_Stream_GetQkDumpDir(void)
{
    return Registry().DumpDirBuffer();
}

bool Corv_Stream_QkDumpEnabled(void)
{
    return Registry().DumpEnabled();
}

// Always true, unlike the display buffer and JVM setters, which return the player's own answer.
bool Corv_Stream_SetDecStrategy(int type)
{
    Corv_Play_SetDecType(type);
    return true;
}

bool Corv_Stream_SetDisplyBuf(int n)
{
    return Corv_Play_SetDisplyBuf(n);
}

bool Corv_Stream_SetJVM(void* vm)
{
    return Corv_Play_SetJVM(vm);
}

bool Corv_Stream_StopSound(void)
{
    Corv_Play_StopSound();
    return true;
}

int Corv_Stream_Open(const char* url, bool encrypted, const uint8_t* iv, const uint8_t* key, int realtime,
                     unsigned long window)
{
    return Registry().open(url, encrypted, iv, key, realtime, window);
}

int Corv_Stream_Open_Ext(const char16_t* url, int realtime, unsigned long window)
{
    // This buffer lives on the stack and is gone when the function returns, so open must not keep
    // the pointer for later use. The null iv and key go with encrypted being false: a UTF-16 URL
    // can only be opened as a plain stream.
    char narrow[kOpenExtUrlBytes];
    Utf16ToUtf8(url, narrow, sizeof(narrow));
    return Registry().open(narrow, false, nullptr, nullptr, realtime, window);
}

int Corv_Stream_Open_HLS(const char* url, int startPosition, unsigned long window)
{
    return Registry().OpenHLS(url, startPosition, window);
}

int Corv_Stream_P2P_Open(const CorvP2PServerRecord* server, const char* url, bool encrypted, const uint8_t* iv,
                         const uint8_t* key, int realtime, unsigned long window)
{
    return Registry().p2pOpen("", server, url, encrypted, iv, key, realtime, window);
}

bool Corv_Stream_Close(int port)
{
    return Registry().close(port);
}

bool Corv_Stream_Seek(int port, int position)
{
    return Registry().seek(port, position);
}

bool Corv_Stream_Pause(int port, bool pause)
{
    return Registry().pause(port, pause);
}

bool Corv_Stream_SetSpeed(int port, int speed)
{
    return Registry().SetSpeed(port, speed);
}

double Corv_Stream_GetDuration(int port)
{
    return Registry().GetDuration(port);
}

int Corv_Stream_GetCurrentDuration(int port)
{
    return Registry().GetCurrentDuration(port);
}

bool Corv_Stream_GetPlayInfo(int port, int* info)
{
    return Registry().GetPlayInfo(port, info);
}

bool Corv_Stream_StartConvMp4(int port, const char* path)
{
    return Registry().StartConvMp4(port, path);
}

bool Corv_Stream_StopConvMp4(int port)
{
    return Registry().StopConvMp4(port);
}

bool Corv_Stream_SetTalkFormat(int port, int format, int bitsPerSample, int samplesPerSec, int channels)
{
    return Registry().SetTalkFormat(port, format, bitsPerSample, samplesPerSec, channels);
}

bool Corv_Stream_SendTalkData(int port, const void* data, int len, unsigned timeMs)
{
    return Registry().SendTalkData(port, data, len, timeMs);
}

bool Corv_Stream_SetColor(int port, int brightness, int contrast, int saturation, int hue)
{
    SdkLog(1, kPullLogTag, "Corv_Stream_SetColor, handle=%ld, %d-%d-%d-%d", static_cast<long>(port), brightness,
           contrast, saturation, hue);
    // All four values are checked before the registry is called, so one bad value leaves every
    // setting as it was. For example 64, 64, 129, 0 stops at the third value and returns false,
    // though the first two are in range.
    for (const int value : {brightness, contrast, saturation, hue}) {
        if (value < 0 || value > kColourMax) {
            // The port is widened as a signed number and then printed as unsigned, so port -1
            // appears here as 18446744073709551615 but as -1 in the line logged above.
            SdkLog(4, kPullLogTag, "Corv_Stream_SetColor, params error, handle=%llu, %d-%d-%d-%d",
                   static_cast<unsigned long long>(static_cast<long long>(port)), brightness, contrast, saturation,
                   hue);
            return false;
        }
    }
    return Registry().SetColor(port, brightness, contrast, saturation, hue);
}

bool Corv_Stream_GetColor(int port, int* brightness, int* contrast, int* saturation, int* hue)
{
    return Registry().GetColor(port, brightness, contrast, saturation, hue);
}

int Corv_Stream_GetDecType(int port)
{
    return Registry().GetDecType(port);
}

uint8_t* Corv_Stream_LockAndGetBuffer(int port, int* width, int* height)
{
    return Registry().LockAndGetBuffer(port, width, height);
}

bool Corv_Stream_ReleaseBuffer(int port)
{
    return Registry().ReleaseBuffer(port);
}

bool Corv_Stream_PlaySound(int port)
{
    return Registry().PlaySound(port);
}

int Corv_Stream_P2P_GetConnType(int port)
{
    return Registry().p2pGetConnType(port);
}

// The message goes to the peer library without passing through a port, and the result is 0
// whatever becomes of it.
int Corv_Stream_P2P_HandleSignalMsg(const char* message)
{
    Registry();
    Ali_peerConn_handleSignalMsg(message);
    return 0;
}

// Turns the 0 or -1 of Frame2JPG into true or false. It touches neither the registry nor the
// player, so it works without an open port.
bool Corv_Stream_ConvertToJPG(const uint8_t* i420, int width, int height, const char* path)
{
    return Frame2JPG(i420, width, height, path) == 0;
}

} // extern "C"
