#ifndef CORVANE_PULLSTREAM_H
#define CORVANE_PULLSTREAM_H

/* libCorvanePullStream.so: the stream puller of the cloud-streaming SDK. Streams are named by
   ports from 1 upwards, never reused; 0 means failure. Callbacks run on the library's own
   threads; the event callback runs with an internal lock held and must not call back into the
   library. Plain C99. */

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Event codes of Corv_Stream_EventCallBack. */
enum {
    CORV_EVENT_RTMP_OPEN_FAILED = 0,
    CORV_EVENT_STREAM_LOST = 1,
    CORV_EVENT_P2P_CONNECTED = 2,
    CORV_EVENT_RTMP_OPEN = 3,
    CORV_EVENT_SEEK_DONE = 4,
    CORV_EVENT_PLAY_COMPLETE = 6,
    CORV_EVENT_TALK_READY = 7,
    CORV_EVENT_P2P_FIRST_I_FRAME = 8,
    CORV_EVENT_DECODE_ERRORS = 9,
    CORV_EVENT_FIRST_VIDEO_FRAME = 10,
    CORV_EVENT_THING_MESSAGE = 11,
    CORV_EVENT_AUTH_FAILED = 12,
    CORV_EVENT_BUFFERING = 13,
    CORV_EVENT_PLAYING = 14
};

/* The endpoint of the P2P service for one live stream (228 bytes, packed). */
#pragma pack(push, 1)
typedef struct CorvP2PServerRecord
{
    char host[64];
    int32_t port;
    char key[32];
    char session[128]; /* empty: no P2P link is tried */
} CorvP2PServerRecord;
#pragma pack(pop)

/* One frame for the caller's stream callback; valid only during the call. */
typedef struct Corv_Stream_FrameInfo
{
    int32_t isAudio;  /* 1 audio, 0 video */
    int32_t codec;    /* video: 0 H.264, 1 H.265; audio: 0 PCM (16-bit signed), 1 G.711 A-law */
    uint8_t keyFrame; /* video: 1 for an I frame */
    uint8_t* data;    /* Annex B for video, PCM or A-law bytes for audio */
    int32_t len;
    uint32_t timestamp; /* ms, the low 32 bits of the frame's time */
    int32_t bitsPerSample;
    int32_t samplesPerSec;
    int32_t channels;
} Corv_Stream_FrameInfo;

typedef void (*Corv_Stream_EventCallBack)(int port, int code, const char* text, int len, void* user);
/* false counts as a failed frame. */
typedef bool (*Corv_Stream_StreamCallBack)(int port, const Corv_Stream_FrameInfo* frame, void* user);
/* Stored and never called: outgoing P2P signalling goes over the account's MQTT link. */
typedef void (*Corv_Stream_SignalCallBack)(const char* text, int len, void* user);

#ifdef __cplusplus
}

static_assert(sizeof(CorvP2PServerRecord) == 228 && offsetof(CorvP2PServerRecord, port) == 64 &&
                  offsetof(CorvP2PServerRecord, key) == 68 && offsetof(CorvP2PServerRecord, session) == 100,
              "CorvP2PServerRecord layout");
static_assert(offsetof(Corv_Stream_FrameInfo, data) == 16 && offsetof(Corv_Stream_FrameInfo, channels) == 40,
              "Corv_Stream_FrameInfo keeps field order with natural alignment");
#endif

#endif
