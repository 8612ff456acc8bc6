#ifndef CORVANE_PLAYSDK_H
#define CORVANE_PLAYSDK_H

/* libCorvanePlaysdk.so: the player of the cloud-streaming SDK. Players are named by handles
   from 1 upwards, never reused. Every function may be called from any thread, from the callbacks
   too; callbacks run on the player's own render and audio threads (a frame given with immediate
   set: on the caller's) and must return promptly. No exception leaves a function. Plain C99. */

#include "CorvPlayEvents.h"
#include "CorvPlayFrame.h"

#include <stdbool.h>
#include <stdint.h>

#include "CorvanePlaysdkExport.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One picture in I420 after the colour adjustment: size = width x height x 3 / 2; time = the
   low 32 bits of the frame's time stamp, 0 when a paused player shows its last picture again. */
typedef void (*Corv_Play_DisplayCallBack)(int handle, uint8_t* picture, int size, int width, int height, int time,
                                          void* user);
/* kind 2: data is the audio format (int32 bits per sample, samples per second, channels, 0),
   size 16, time 0, sent before the first PCM and after every format change; kind 1: PCM. For
   kind 1, false means "not taken": the same data is offered again 15 ms later. */
typedef bool (*Corv_Play_AudioCallBack)(int handle, const void* data, int size, int time, int kind, void* user);
/* type: CORV_PLAY_EVENT_* (CorvPlayEvents.h); text and value as each type says. */
typedef void (*Corv_Play_EventCallBack)(int handle, int type, const char* text, int value, void* user);

CORV_PLAY_API bool Corv_Play_SetDisplayCallBack(Corv_Play_DisplayCallBack cb, void* user);
CORV_PLAY_API bool Corv_Play_SetAudioCallBack(Corv_Play_AudioCallBack cb, void* user);
CORV_PLAY_API bool Corv_Play_SetEventCallBack(Corv_Play_EventCallBack cb, void* user);
/* transmode 0 recordings (400 queued frames, buffering notices), 1 live (150), 2 live with audio
   before the first key frame. window: an X11 Window id to draw into, 0 for none. Never fails. */
CORV_PLAY_API int Corv_Play_OpenStream(int transmode, unsigned long window);
/* Once it has returned, no callback of the player begins. Called on a thread that runs no callback
   of this library, it returns once the callbacks of the player running meanwhile have returned and
   its threads have ended. Called from a callback (of any player), it waits for no thread: the
   player's callbacks already running on other threads may still be returning, and its threads end
   on a thread of the library's own. */
CORV_PLAY_API bool Corv_Play_CloseStream(int handle);
/* True when taken; false for an unknown handle or a full queue or audio pool. immediate (low
   byte): decode and deliver a video frame at once on the calling thread. A video frame of size
   0 ends the stream: the pictures the decoder still holds are shown after the queued ones. */
CORV_PLAY_API bool Corv_Play_InputFrame(int handle, const Corv_Play_Frame* frame, int immediate);
CORV_PLAY_API bool Corv_Play_PlaySound(int handle);
CORV_PLAY_API bool Corv_Play_StopSound(void);
/* speed 0..6: rate 1/16 .. 4, 4 normal; other values are ignored. */
CORV_PLAY_API bool Corv_Play_SetSpeed(int handle, int speed);
CORV_PLAY_API bool Corv_Play_Pause(int handle, int pause);
CORV_PLAY_API bool Corv_Play_PlayOne(int handle);
CORV_PLAY_API bool Corv_Play_Reset(int handle);
CORV_PLAY_API int Corv_Play_GetCurTime(int handle);
/* info[0]: video frames received in the last second, info[1]: their bits. */
CORV_PLAY_API bool Corv_Play_GetPlayInfo(int handle, int* info);
/* 1 when a recording writer was made for path, 0 when none could be (bad path, unknown container). */
CORV_PLAY_API int Corv_Play_StartConvMp4(int handle, const char* path);
/* True when a recording was closed, its trailer written, and nothing it was given was left out:
   every picture in the order shown, and its sound. False when it left some out (event 4 said
   so), when its file could not be begun (event 4) or when it never began (no key frame came). */
CORV_PLAY_API bool Corv_Play_StopConvMp4(int handle);
/* Video frames waiting to be shown; after the end of the stream (a video frame of size 0) at
   least 1 until the last picture has been shown. */
CORV_PLAY_API int Corv_Play_GetRemainFrameCount(int handle);
/* The level of the player's own lines. FFmpeg's lines are the stream puller's once
   Corv_Stream_Init has run (see there), and FFmpeg's own otherwise. */
CORV_PLAY_API bool Corv_Play_SetLogLevel(int level);
/* Each 0..128 (clamped), 64 leaves the picture unchanged. */
CORV_PLAY_API bool Corv_Play_SetColor(int handle, int brightness, int contrast, int saturation, int hue);
CORV_PLAY_API bool Corv_Play_GetColor(int handle, int* brightness, int* contrast, int* saturation, int* hue);
/* Hands vm to FFmpeg (av_jni_set_java_vm), which uses it only for Android's decoders; always true,
   also where FFmpeg has no Java support and refuses it. */
CORV_PLAY_API bool Corv_Play_SetJVM(void* vm);
/* For players opened afterwards: 0 tries the hardware decoder first, others decode in software. */
CORV_PLAY_API void Corv_Play_SetDecType(int type);
/* 1 when the player decodes in software, 0 on the hardware device. */
CORV_PLAY_API int Corv_Play_GetDecType(int handle);
/* Display buffering n x 40 ms, n clamped to 0..15, for every player from its next frame. */
CORV_PLAY_API bool Corv_Play_SetDisplyBuf(int n);
/* Takes the player's picture lock and keeps it until Corv_Play_ReleaseBuffer on the same thread;
   returns the last picture (I420, adjusted) or null before the first one. */
CORV_PLAY_API uint8_t* Corv_Play_LockAndGetBuffer(int handle, int* width, int* height);
CORV_PLAY_API void Corv_Play_ReleaseBuffer(int handle);

#ifdef __cplusplus
}
#endif

#endif
