#ifndef CORVANE_PULLSTREAM_H
#define CORVANE_PULLSTREAM_H

/* libCorvanePullStream.so: the stream puller of the cloud-streaming SDK. Streams are named by
   ports from 1 upwards, never reused; 0 means failure. Callbacks run on the library's own
   threads, with no lock of the library held: any function may be called from any callback, while
   other threads call any other. Corv_Stream_Close says when a closed port's callbacks end.
   Plain C99. */

#include "CorvaneGetUrl.h"
#include "CorvanePlaysdk.h"

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <uchar.h>

#define CORV_STREAM_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Event codes of Corv_Stream_EventCallBack. text is empty and len 0 unless the code says. Events
   12 and 1 on port 0 concern the account: 12 the cloud refused it; 1 its MQTT link was lost and
   could not be made again, its subscriptions included, within MqttLostLimitMs of Corvane.ini (a
   minute by default). Its text says so; no event 11 or P2P signalling comes until
   Corv_Stream_CreateSessionByAuth makes a new link. A link made again in time is told nothing. */
enum {
    CORV_EVENT_RTMP_OPEN_FAILED = 0,
    /* The stream is lost: its link could not be restored, or a recording cannot go on. Also
       instead of 6 at the end of a stream whose video gave not one picture (9 says why). */
    CORV_EVENT_STREAM_LOST = 1,
    CORV_EVENT_P2P_CONNECTED = 2,
    CORV_EVENT_RTMP_OPEN = 3,
    CORV_EVENT_SEEK_DONE = 4,
    /* The source has sent all of the recording and the player has shown it. */
    CORV_EVENT_PLAY_COMPLETE = 6,
    CORV_EVENT_TALK_READY = 7,
    CORV_EVENT_P2P_FIRST_I_FRAME = 8,
    /* Something of the stream is lost or damaged; text (len bytes, no terminating zero counted)
       says what and, for counted losses, how many since the last such text of its kind: pictures
       the decoder reported damaged or could not decode, video tags that cannot be played
       (each kind at most once a second), the stream (or the position a seek went to) ended
       without a picture (then event 1, not event 6), frames an MP4 recording lost (left out, or
       placed out of the order shown; Corv_Stream_StopConvMp4 then returns false), an HLS segment
       skipped, a sound format that is not played. Healthy streams never raise it. */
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

/* The caller's account for Corv_Stream_CreateSessionByAuth (612 bytes). */
typedef struct CorvSessionRecord
{
    char appKey[32];
    char appSecret[64];
    char apiBaseUrl[128];
    char loginId[64];
    char password[64];
    int32_t code;      /* out: 200, or the failing service's code */
    char message[256]; /* out: the service's message when the session failed */
} CorvSessionRecord;

typedef void (*Corv_Stream_EventCallBack)(int port, int code, const char* text, int len, void* user);
/* false counts as a failed frame. */
typedef bool (*Corv_Stream_StreamCallBack)(int port, const Corv_Stream_FrameInfo* frame, void* user);
/* Stored and never called: outgoing P2P signalling goes over the account's MQTT link. */
typedef void (*Corv_Stream_SignalCallBack)(const char* text, int len, void* user);

/* Set-up, callbacks and settings. */
CORV_STREAM_API int Corv_Stream_Init(void);
CORV_STREAM_API int Corv_Stream_Exit(void);
CORV_STREAM_API bool Corv_Stream_SetLogLevel(int level);
/* Callbacks keep the player's types; their first argument is the port. */
CORV_STREAM_API bool Corv_Stream_SetDisplayCallBack(Corv_Play_DisplayCallBack cb, void* user);
CORV_STREAM_API bool Corv_Stream_SetAudioCallBack(Corv_Play_AudioCallBack cb, void* user);
CORV_STREAM_API bool Corv_Stream_SetEventCallBack(Corv_Stream_EventCallBack cb, void* user);
/* Units opened while a stream callback is set open no player and hand their frames to it. */
CORV_STREAM_API bool Corv_Stream_SetStreamCallBack(Corv_Stream_StreamCallBack cb, void* user);
CORV_STREAM_API bool Corv_Stream_P2P_SetSignalCallBack(Corv_Stream_SignalCallBack cb, void* user);
/* dir null or len 512 or more disables dumping and keeps the stored text. */
CORV_STREAM_API void Corv_Stream_SetQkDumpDir(const char* dir, unsigned len);
CORV_STREAM_API const char* Corv_Stream_GetQkDumpDir(void);
CORV_STREAM_API bool Corv_Stream_QkDumpEnabled(void);
CORV_STREAM_API bool Corv_Stream_SetDecStrategy(int type);
CORV_STREAM_API bool Corv_Stream_SetDisplyBuf(int n);
CORV_STREAM_API bool Corv_Stream_SetJVM(void* vm);
CORV_STREAM_API bool Corv_Stream_StopSound(void);

/* Opening and closing: the new port, 0 on failure. window: an X11 Window id, 0 for none. */
CORV_STREAM_API int Corv_Stream_Open(const char* url, bool encrypted, const uint8_t* iv, const uint8_t* key,
                                     int realtime, unsigned long window);
/* url in UTF-16; it is opened as UTF-8, cut at 4,095 bytes on a character boundary. */
CORV_STREAM_API int Corv_Stream_Open_Ext(const char16_t* url, int realtime, unsigned long window);
CORV_STREAM_API int Corv_Stream_P2P_Open(const CorvP2PServerRecord* server, const char* url, bool encrypted,
                                         const uint8_t* iv, const uint8_t* key, int realtime, unsigned long window);
/* How long an open may wait on a server before the caller hears of it: each open reaches its first
   picture or a failure event within the sum of the bounds of the steps it takes.
   HLS: each playlist (a master and the variant it names), the initialisation section and each key
        within CORV_HLS_FILE_BOUND_MS; each segment, its tries together, within
        CORV_HLS_SEGMENT_BOUND_MS + CORV_HLS_SEGMENT_BOUND_MS_PER_S for each second of its #EXTINF
        (a segment arriving in its own duration plays).
   RTMP: the connection within 8 s and the stream's set-up (handshake to play) within 10 s, then
        event 3 or event 0. A stream is then lost (a recording is first opened again from where it
        was, and event 1 told only when that fails; a live stream tells event 1 at once and is
        opened again, by the URL it was opened with when opened by one, until closed, and tells
        event 1 again only once sound or pictures came back): when its server sends no whole
        message for 8 s (a live stream's: no sound or picture, its sound alone keeping it while
        pictures pause; while a message it began is unfinished, only sound or pictures count),
        when a recording's server sends no sound or picture for 20 s while the player wants more,
        whatever else it sends (pings and their answers, statuses: a server waiting on a stamp days
        ahead, one that never ends the recording; a recording lost before any of its video came is
        told with event 9 before event 1), when the server takes nothing sent to it for 5 s, or
        when a recording's server leaves a seek unanswered for 8 s. A call that sends to the
        server (pause, seek, talk, forcing a key picture) returns within those 5 s of having the
        connection, which a read holds at most 8 s. A message
        announced longer than 8 MiB, or one that would have the messages begun and not yet whole
        hold more than 16 MiB together, is refused as the end of the connection: event 0 while
        opening, else as above. Metadata, or an answer to the library's calls, larger than 64 KiB or
        of more than 8,192 values is not decoded (Corv_Stream_GetDuration then gives 0). */
#define CORV_HLS_FILE_BOUND_MS 10000
#define CORV_HLS_SEGMENT_BOUND_MS 10000
#define CORV_HLS_SEGMENT_BOUND_MS_PER_S 3000

/* An HLS recording (M3U8 over http or https) from startPosition ms, negative for its start. Never 0:
   trouble is reported by the events: 0 with the reason when its playlist cannot be had or read (a
   duration no recording has, a link too long, a wrong IV); 9 with the reason for a segment skipped
   (it or its key could not be had, or it came cut off), three in a row 1; 6 at its end. */
CORV_STREAM_API int Corv_Stream_Open_HLS(const char* url, int startPosition, unsigned long window);
CORV_STREAM_API int Corv_Stream_RealPlay(const char* iotId, unsigned long window);
CORV_STREAM_API int Corv_Stream_Talk(const char* iotId);
CORV_STREAM_API int Corv_Stream_LocalVod(const char* iotId, int beginTime, int endTime, int seekTimeMs,
                                         unsigned long window);
/* Opens nothing: outCode gets the cloud's code, outUrl at most urlSize - 1 bytes of the URL (its
   last byte is never written). Always 0. */
CORV_STREAM_API int Corv_Stream_CloudVod(const char* iotId, const char* fileName, int* outCode, char* outUrl,
                                         int urlSize);
/* Always true. Once it has returned, no callback of the port begins (stream, event, display,
   audio). Called on a thread that runs none of the library's callbacks, it returns once the port's
   callbacks running meanwhile have returned and its threads have ended: what they use may be freed
   then. Called from any callback of this library (this port's, another's, an account's event),
   it waits for no thread: the port's callbacks already running on other threads at that moment
   may still be returning, and its threads end on a thread of the library's own. */
CORV_STREAM_API bool Corv_Stream_Close(int port);

/* Control of an open stream; for a port without a stream the value in the comment. */
CORV_STREAM_API bool Corv_Stream_Seek(int port, int position);                         /* false */
CORV_STREAM_API bool Corv_Stream_Pause(int port, bool pause);                          /* false */
CORV_STREAM_API bool Corv_Stream_SetSpeed(int port, int speed);                        /* false */
CORV_STREAM_API double Corv_Stream_GetDuration(int port);                              /* 0.0 */
CORV_STREAM_API int Corv_Stream_GetCurrentDuration(int port);                          /* 0 */
/* info: two ints; the player's result. */
CORV_STREAM_API bool Corv_Stream_GetPlayInfo(int port, int* info);                     /* false */
CORV_STREAM_API bool Corv_Stream_StartConvMp4(int port, const char* path);             /* false */
/* True when the file holds what the player was given while it recorded (see Corv_Play_StopConvMp4)
   and the stream's sound meanwhile was all played: false when sound was left out for a format
   that is not played (event 9 told it). */
CORV_STREAM_API bool Corv_Stream_StopConvMp4(int port);                                /* false */
CORV_STREAM_API bool Corv_Stream_SetTalkFormat(int port, int format, int bitsPerSample, int samplesPerSec,
                                               int channels);                          /* false */
CORV_STREAM_API bool Corv_Stream_SendTalkData(int port, const void* data, int len, unsigned timeMs); /* false */
/* Each value 0..128, else false before the player is touched. */
CORV_STREAM_API bool Corv_Stream_SetColor(int port, int brightness, int contrast, int saturation, int hue); /* true */
CORV_STREAM_API bool Corv_Stream_GetColor(int port, int* brightness, int* contrast, int* saturation,
                                          int* hue);                                   /* true */
CORV_STREAM_API int Corv_Stream_GetDecType(int port);                                  /* 0 */
/* Holds the port's current picture unchanged until Corv_Stream_ReleaseBuffer of the port on the
   same thread, which must follow; another hold of the same port, and its close from another
   thread, wait for it meanwhile; other ports do not. */
CORV_STREAM_API uint8_t* Corv_Stream_LockAndGetBuffer(int port, int* width, int* height); /* null */
CORV_STREAM_API bool Corv_Stream_ReleaseBuffer(int port);                              /* false */
CORV_STREAM_API bool Corv_Stream_PlaySound(int port);                                  /* false */
/* 0 or 1 for a connected P2P link, else 2. */
CORV_STREAM_API int Corv_Stream_P2P_GetConnType(int port);                             /* 2 */
CORV_STREAM_API int Corv_Stream_P2P_HandleSignalMsg(const char* message);
/* Writes one I420 picture (Y, U, V planes back to back; width and height even) as a JPEG file. */
CORV_STREAM_API bool Corv_Stream_ConvertToJPG(const uint8_t* i420, int width, int height, const char* path);

/* The cloud account: logs in and starts the account's MQTT link; false with code and message
   when the login or the token exchange was refused. */
CORV_STREAM_API bool Corv_Stream_CreateSessionByAuth(CorvSessionRecord* session);
/* Cloud calls with the account's authentication data. */
CORV_STREAM_API bool Corv_Stream_GetDeviceList(CorvDeviceListResult* outList);
CORV_STREAM_API bool Corv_Stream_GetSubDeviceList(const char* gatewayIotId, CorvDeviceListResult* outList);
CORV_STREAM_API void Corv_Stream_QueryRecordList(const char* iotId, const CorvRecordQuery* query,
                                                 CorvRecordListResult* outList);
CORV_STREAM_API void Corv_Stream_QueryCloudRecordList(const char* iotId, const CorvRecordQuery* query,
                                                      CorvRecordListResult* outList);
CORV_STREAM_API bool Corv_Stream_ThingSetProperty(const char* iotId, const char* itemsJson, char* out, int outSize);
CORV_STREAM_API bool Corv_Stream_ThingSetExtProperty(const char* iotId, const char* dataKey, const char* dataValue,
                                                     char* out, int outSize);
CORV_STREAM_API bool Corv_Stream_ThingGetProperty(const char* iotId, char* out, int outSize);
CORV_STREAM_API bool Corv_Stream_ThingGetExtProperty(const char* iotId, const char* dataKey, char* out, int outSize);
CORV_STREAM_API bool Corv_Stream_ThingService(const char* iotId, const char* identifier, const char* argsJson,
                                              char* out, int outSize);

#ifdef __cplusplus
}

static_assert(sizeof(CorvSessionRecord) == 612 && offsetof(CorvSessionRecord, code) == 352 &&
                  offsetof(CorvSessionRecord, message) == 356,
              "CorvSessionRecord layout");
static_assert(sizeof(CorvP2PServerRecord) == 228 && offsetof(CorvP2PServerRecord, port) == 64 &&
                  offsetof(CorvP2PServerRecord, key) == 68 && offsetof(CorvP2PServerRecord, session) == 100,
              "CorvP2PServerRecord layout");
static_assert(offsetof(Corv_Stream_FrameInfo, data) == 16 && offsetof(Corv_Stream_FrameInfo, channels) == 40,
              "Corv_Stream_FrameInfo keeps field order with natural alignment");
#endif

#endif
