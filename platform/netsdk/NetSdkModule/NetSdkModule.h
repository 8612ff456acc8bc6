#pragma once

// Stand-in for the outside device network library NetSdkModule. Its functions keep the names,
// argument orders and results the device SDK adapter relies on; functions the original
// exports by ordinal are exported here as NetSdk_Ord<n>, all declared from the one table
// NETSDK_ORDINALS below. It reaches the device simulator over loopback (README.md).

#include <stdint.h>

#if defined(NETSDKMODULE_BUILD)
#define NETSDK_API __attribute__((visibility("default")))
#else
#define NETSDK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Connection events: the login handle, the event (NETSDK_EVENT_*) and a detail value.
typedef void (*NetSdkConnEventRelay)(int login, int event, int detail, void* user);
enum { NETSDK_EVENT_LINK_LOST = 0 };

// An alarm message. `state` is 0 while the alarm is active and 1 once it ended.
typedef struct NetSdkAlarmMessage {
    int channel;
    int type;
    int state;
} NetSdkAlarmMessage;
typedef void (*NetSdkMessageRelay)(int login, NetSdkAlarmMessage* message, void* user);

// One block of live data: one whole NYFR frame (header and payload); data_type is the frame's
// NyFrameType (0 P, 1 key, 2 audio).
typedef struct NetSdkFrameData {
    int data_type;
    const unsigned char* buffer;
    int length;
} NetSdkFrameData;
typedef int (*NetSdkRealDataRelay)(int real_play, NetSdkFrameData* data, void* user);

// The device's talk audio: one NYFR audio frame; data_type is 2 (audio).
typedef void (*NetSdkTalkDataCallback)(int talk, const char* data, int length, int data_type, void* user);
typedef void (*NetSdkDevStatusCallback)(const void* state_record, int new_state, void* user);

// Live request: channel (0-based), stream 0 main or 1 sub, two reserved ints.
typedef struct NetSdkLiveRequest {
    int channel;
    int stream;
    int reserved[2];
} NetSdkLiveRequest;

// The device-information record the login fills (byte offsets; 32-bit ints unless noted).
enum {
    NETSDK_DEVICE_INFO_BYTES = 408,
    NETSDK_INFO_ANALOG_CHANNELS = 288,  // 255: not reported
    NETSDK_INFO_ALARM_INPUTS = 296,     // 255: not reported
    NETSDK_INFO_ALARM_OUTPUTS = 300,    // 255: not reported
    NETSDK_INFO_TALK_CHANNELS = 304,
    NETSDK_INFO_CLASS = 312,            // 0 DVR, 1 NVR, 2 IPC, 3 HVR
    NETSDK_INFO_ANALOG_AGAIN = 316,
    NETSDK_INFO_DIGITAL_CHANNELS = 324,
    NETSDK_INFO_MODEL = 332,            // zero-terminated text, 64 bytes
    NETSDK_INFO_MODEL_BYTES = 64,
    NETSDK_INFO_LOGIN_CLASS = 396,      // the device class again
    NETSDK_INFO_EXTRA_CHANNELS = 400,
    NETSDK_INFO_REPLY_WORD = 404,
};

// Login modes: bit 0 always; the high byte picks a P2P or cloud back-end that finds the device
// by identifier through the directory instead of by address.
enum {
    NETSDK_MODE_PRELINK = 0x100,
    NETSDK_MODE_TUTK = 0x200,
    NETSDK_MODE_TUTK_ALT = 0x400,
    NETSDK_MODE_DANA = 0x800,
    NETSDK_MODE_ALI = 0x1000,
    NETSDK_MODE_BY_IDENTIFIER = 0xFF00,
};

// The connection flag a login writes.
enum {
    NETSDK_FLAG_UNREACHABLE = 0,
    NETSDK_FLAG_CONNECTED = 1,
    NETSDK_FLAG_BAD_CREDENTIALS = 7,
};

// Last error (ordinal 3), per calling thread.
enum {
    NETSDK_ERR_NONE = 0,
    NETSDK_ERR_INVALID_HANDLE = 1,
    NETSDK_ERR_CONNECT = 2,
    NETSDK_ERR_NO_SUCH_CHANNEL = 3,
    NETSDK_ERR_NOT_LOGGED_IN = 4,
    NETSDK_ERR_TIMEOUT = 5,
    NETSDK_ERR_BAD_CREDENTIALS = 7,
    NETSDK_ERR_DEVICE = 8,
};

// Pre-link state answer of a device that was never pre-linked.
enum { NETSDK_NOT_PRELINKED = -10000 };

// The ordinal table: ordinal, role, result, parameters. Booleans are ints, 1 true, 0 false.
#define NETSDK_ORDINALS(X)                                                                          \
    X(1, Init, int, (NetSdkConnEventRelay relay, void* user))                                      \
    X(3, GetLastError, int, (void))                                                                \
    X(4, SetConnectTime, int, (int wait_ms, int try_times))                                        \
    X(5, Login, int,                                                                               \
      (const char* address, int port, const char* user_name, const char* password,                 \
       unsigned char* device_info, int mode, int* connect_flag, int timeout_ms, int p2p_flag))      \
    X(6, Logout, int, (int login))                                                                 \
    X(7, SetMessageRelay, int, (NetSdkMessageRelay relay, void* user))                             \
    X(8, OpenAlarmChannel, int, (int login))                                                       \
    X(9, CloseAlarmChannel, int, (int login))                                                      \
    X(14, StartRealPlay, int, (int login, const NetSdkLiveRequest* request, int timeout_ms))       \
    X(15, StopRealPlay, int, (int real_play))                                                      \
    X(19, SetRealDataRelay, int, (int real_play, NetSdkRealDataRelay relay, void* user))           \
    X(20, RemoveRealDataRelay, int, (int real_play, NetSdkRealDataRelay relay, void* user))        \
    X(35, PtzControl, int, (int login, int channel, int command, int value1, int value2, int value3, int stop)) \
    X(38, StartTalk, int, (int login, NetSdkTalkDataCallback callback, void* user))                \
    X(39, SendTalkData, int, (int talk, const char* buffer, int length))                           \
    X(40, StopTalk, int, (int talk))                                                               \
    X(56, MakeKeyFrame, int, (int login, int channel, int stream))                                 \
    X(61, SetDevStatusCallback, int, (NetSdkDevStatusCallback callback, void* user))               \
    X(62, PreLinkState, int, (const char* device_id))                                              \
    X(63, PreLink, int, (const char* device_id))                                                   \
    X(67, AudioEnable, int, (int real_play, int on))

#define NETSDK_DECLARE_ORDINAL(ordinal, role, result, parameters) NETSDK_API result NetSdk_Ord##ordinal parameters;
NETSDK_ORDINALS(NETSDK_DECLARE_ORDINAL)
#undef NETSDK_DECLARE_ORDINAL

// Functions the original exports by name.
NETSDK_API int NET_SDK_InitTUTK(void);
NETSDK_API int NET_SDK_InitWPLX(void);
NETSDK_API int NET_SDK_InitDana(const char* app_dir_utf8);
NETSDK_API int NET_SDK_InitAli(void);
NETSDK_API int NET_SDK_ExitAli(void);
NETSDK_API int NET_SDK_ClickMouse(int login, const void* mouse_event);

#ifdef __cplusplus
}
#endif
