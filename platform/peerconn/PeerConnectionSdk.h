#ifndef PEER_CONNECTION_SDK_H
#define PEER_CONNECTION_SDK_H

/* libPeerConnectionSdk.so: peer-to-peer links from the stream puller to a device, our stand-in
   (README.md). Callbacks arrive on the library's own threads. Plain C99. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PEERCONN_API __attribute__((visibility("default")))

/* The P2P service of one stream (100 bytes, packed). */
#pragma pack(push, 1)
typedef struct PeerConnServer
{
    char host[64];
    int32_t port;
    char key[32];
} PeerConnServer;
#pragma pack(pop)

/* One frame from the device. Field order as the library writes it, natural x86-64 alignment. */
typedef struct PeerConnFrame
{
    int32_t handle;
    int32_t sequence;
    int32_t kind;      /* 1 audio, 0 video */
    int32_t frameType; /* 0 I frame */
    int32_t codec;     /* video 0 H.264, 1 H.265; audio 4 AAC, 1 G.711 A-law */
    int32_t bitsPerSample;
    int32_t samplesPerSec;
    int32_t channels;
    uint8_t* data;
    int32_t length;
    uint64_t timeStamp; /* ms */
} PeerConnFrame;

/* The type argument of the data callback for audio. */
#define PEERCONN_TYPE_AUDIO 128

typedef void (*PeerConnConnectCallback)(int result, int handle, int connectType, int user);
typedef void (*PeerConnDisconnectCallback)(int handle, int reason, int user);
typedef void (*PeerConnDataCallback)(int handle, int channel, int type, const PeerConnFrame* frame, int user);
typedef void (*PeerConnReservedCallback)(void);
typedef void (*PeerConnSignalCallback)(int handle, const char* text);

typedef struct PeerConnCallbacks
{
    PeerConnConnectCallback connect; /* result 0 or more: connected */
    PeerConnDisconnectCallback disconnect;
    PeerConnDataCallback data;
    PeerConnReservedCallback reserved;
    PeerConnSignalCallback signal; /* a signalling text for the peer */
} PeerConnCallbacks;

PEERCONN_API int Ali_peerConn_init(const PeerConnCallbacks* callbacks);
PEERCONN_API int Ali_peerConn_exit(void);
PEERCONN_API int Ali_peerConn_setLogLevel(int level);
/* Above 0: an attempt under way, to be closed later; the outcome comes through connect. */
PEERCONN_API int Ali_peerConn_connect(const PeerConnServer* server, const char* session, int user);
PEERCONN_API int Ali_peerConn_close(int handle);
PEERCONN_API int Ali_peerConn_sendData(int handle, const char* text, int flags);
/* 0 direct, 1 through the service, -1 unknown handle. */
PEERCONN_API int Ali_peerConn_getConnectType(int handle);
PEERCONN_API int Ali_peerConn_handleSignalMsg(const char* text);

#ifdef __cplusplus
}

static_assert(sizeof(PeerConnServer) == 100 && offsetof(PeerConnServer, key) == 68, "PeerConnServer layout");
static_assert(offsetof(PeerConnFrame, data) == 32 && offsetof(PeerConnFrame, length) == 40 &&
                  offsetof(PeerConnFrame, timeStamp) == 48,
              "PeerConnFrame keeps field order with natural alignment");
#endif

#endif
