#pragma once

// Stand-in for the outside device network library NetSdkModule. Its functions keep the names,
// argument orders and results the device SDK adapter relies on; functions the original
// exports by ordinal are exported here as NetSdk_Ord<n>, all declared from the one table
// NETSDK_ORDINALS below. It reaches the device simulator over loopback (README.md).

#include <stddef.h>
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
typedef struct NetSdkAlarmMessage
{
    int channel;
    int type;
    int state;
} NetSdkAlarmMessage;
typedef void (*NetSdkMessageRelay)(int login, NetSdkAlarmMessage* message, void* user);

// One block of live data: one whole NYFR frame (header and payload); data_type is the frame's
// NyFrameType (0 P, 1 key, 2 audio).
typedef struct NetSdkFrameData
{
    int data_type;
    const unsigned char* buffer;
    int length;
} NetSdkFrameData;
typedef int (*NetSdkRealDataRelay)(int real_play, NetSdkFrameData* data, void* user);

// The device's talk audio: one NYFR audio frame; data_type is 2 (audio).
typedef void (*NetSdkTalkDataCallback)(int talk, const char* data, int length, int data_type, void* user);
typedef void (*NetSdkDevStatusCallback)(const void* state_record, int new_state, void* user);

// Live request: channel (0-based), stream 0 main or 1 sub, two reserved ints.
typedef struct NetSdkLiveRequest
{
    int channel;
    int stream;
    int reserved[2];
} NetSdkLiveRequest;

// The device-information record the login fills (byte offsets; 32-bit ints unless noted).
enum {
    NETSDK_DEVICE_INFO_BYTES = 408,
    NETSDK_INFO_FIRMWARE = 0,          // zero-terminated text, 64 bytes
    NETSDK_INFO_BUILD_TIME = 192,      // NetSdkLongTime
    NETSDK_INFO_NAME = 224,            // the device's name, zero-terminated text, 64 bytes
    NETSDK_INFO_ANALOG_CHANNELS = 288, // 255: not reported
    NETSDK_INFO_ALARM_INPUTS = 296,    // 255: not reported
    NETSDK_INFO_ALARM_OUTPUTS = 300,   // 255: not reported
    NETSDK_INFO_TALK_CHANNELS = 304,
    NETSDK_INFO_CLASS = 312, // 0 DVR, 1 NVR, 2 IPC, 3 HVR, 4 IVR, 5 MVR
    NETSDK_INFO_ANALOG_AGAIN = 316,
    NETSDK_INFO_DIGITAL_CHANNELS = 324,
    NETSDK_INFO_MODEL = 332, // zero-terminated text, 64 bytes
    NETSDK_INFO_MODEL_BYTES = 64,
    NETSDK_INFO_LOGIN_CLASS = 396, // the device class again
    NETSDK_INFO_EXTRA_CHANNELS = 400,
    NETSDK_INFO_REPLY_WORD = 404,
};

// Times of the record requests, in local time: the short form and the long form.
typedef struct NetSdkShortTime
{
    int year;
    int month; // 1-12
    int day;   // 1-31
    int hour;
    int minute;
    int second;
} NetSdkShortTime;

typedef struct NetSdkLongTime
{
    int year;
    int month;
    int day;
    int reserved3; // 0
    int hour;
    int minute;
    int second;
    int reserved7; // 0
} NetSdkLongTime;

// A record search (ordinal 21) and a time range to play or fetch (ordinal 25,
// NET_SDK_GetFileByTime_V4): 92 bytes.
typedef struct NetSdkFileCondition
{
    int channel;
    int type;  // record type code; 0 all kinds
    int value; // search and playback: the stream (0 main, 1 sub)
    NetSdkShortTime start;
    NetSdkShortTime end;
    int reserved[8];
} NetSdkFileCondition;

// One recording file, in search answers and in playback and download requests: 184 bytes.
typedef struct NetSdkRecordFile
{
    int channel;
    int size;     // bytes
    int reserved; // 0 in requests
    char name[108];
    NetSdkLongTime start;
    NetSdkLongTime end;
} NetSdkRecordFile;

// Playback data: one whole NYFR frame per call; data_type is the frame's NyFrameType.
typedef int (*NetSdkPlayDataCallback)(int play, int data_type, const unsigned char* buffer, int length, void* user);
// Playback position or download progress: position of total, -1 once it ended. Playback by
// file counts bytes of the file, playback by time seconds of the range, downloads bytes.
typedef void (*NetSdkPlayPosCallback)(int play, int total, int position, void* user);
// Firmware upgrade: stage 0 while the file is sent, 1 while the device installs it; percent of
// the stage; state 0 running, 1 done, -1 failed.
typedef void (*NetSdkUpgradeCallback)(int login, int stage, int percent, int state, void* user);

// Sizes of records and buffers with no length argument.
enum {
    NETSDK_FILE_CONDITION_BYTES = 92,
    NETSDK_RECORD_FILE_BYTES = 184,
    NETSDK_SEARCH_ITEM_BYTES = 312,     // one LAN search answer
    NETSDK_SEARCH_ITEM_CLASS = 304,     // the device class in it
    NETSDK_DEVICE_TEXT_BYTES = 100,     // ordinal 57: int kind, text
    NETSDK_DISK_VALUES = 64,            // ordinal 45: 64 ints
    NETSDK_LARGE_ITEM_BYTES = 9220,     // ordinal 59
    NETSDK_UPGRADE_ANSWER_BYTES = 1188, // ordinal 66: the server's firmware text
};

// Playback control codes (ordinal 27).
enum {
    NETSDK_PLAY_PAUSE = 0,
    NETSDK_PLAY_RESUME = 1,
    NETSDK_PLAY_SEEK = 2,   // value: a byte of the file (by file) or a time_t (by time)
    NETSDK_PLAY_FASTER = 3, // value: speed step, 2^value times
    NETSDK_PLAY_SLOWER = 4, // value: speed step, 2^-value times
};

// The network record (configuration item 20, and the first 144 bytes of a LAN search answer).
enum {
    NETSDK_NET_RECORD_BYTES = 144,
    NETSDK_NET_IP = 64, // four bytes, first dotted number first
    NETSDK_NET_MASK = 68,
    NETSDK_NET_GATEWAY = 72,
    NETSDK_NET_HTTP_PORT = 76,
    NETSDK_NET_PORT = 80, // the device port
    NETSDK_NET_MOBILE_PORT = 88,
    NETSDK_NET_MAC = 109, // zero-terminated text, 32 bytes
};

// Configuration items with a meaning of their own.
enum {
    NETSDK_ITEM_DEVICE_INFO = 17,   // NETSDK_DEVICE_INFO_BYTES
    NETSDK_ITEM_NETWORK = 20,       // NETSDK_NET_RECORD_BYTES
    NETSDK_ITEM_CHANNEL_NAMES = 31, // 64 names of 64 bytes
    NETSDK_ITEM_DEVICE_TIME = 45,   // NetSdkLongTime; writing sets the device clock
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
    // The code the client reads as a wrong password (the device SDK error -11301).
    NETSDK_FLAG_BAD_CREDENTIALS = -11301,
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
#define NETSDK_ORDINALS(X)                                                                                             \
    X(1, Init, int, (NetSdkConnEventRelay relay, void* user))                                                          \
    X(3, GetLastError, int, (void))                                                                                    \
    X(4, SetConnectTime, int, (int wait_ms, int try_times))                                                            \
    X(5, Login, int,                                                                                                   \
      (const char* address, int port, const char* user_name, const char* password, unsigned char* device_info,         \
       int mode, int* connect_flag, int timeout_ms, int p2p_flag))                                                     \
    X(6, Logout, int, (int login))                                                                                     \
    X(7, SetMessageRelay, int, (NetSdkMessageRelay relay, void* user))                                                 \
    X(8, OpenAlarmChannel, int, (int login))                                                                           \
    X(9, CloseAlarmChannel, int, (int login))                                                                          \
    X(10, GetDevConfig, int,                                                                                           \
      (int login, int command, int channel, void* buffer, int length, int* returned, int timeout_ms))                  \
    X(11, SetDevConfig, int, (int login, int command, int channel, const void* buffer, int length, int timeout_ms))    \
    X(12, SetConfigOverNet, int, (int command, int channel, const void* buffer, int length, int timeout_ms))           \
    X(13, GetDevConfigEx, int, (int login, int extra, void* buffer, int length, int timeout_ms))                       \
    X(14, StartRealPlay, int, (int login, const NetSdkLiveRequest* request, int timeout_ms))                           \
    X(15, StopRealPlay, int, (int real_play))                                                                          \
    X(19, SetRealDataRelay, int, (int real_play, NetSdkRealDataRelay relay, void* user))                               \
    X(20, RemoveRealDataRelay, int, (int real_play, NetSdkRealDataRelay relay, void* user))                            \
    X(21, FindFile, int,                                                                                               \
      (int login, const NetSdkFileCondition* condition, void* items, int length, int* count, int timeout_ms))          \
    X(23, PlayBackByName, int,                                                                                         \
      (int login, const NetSdkRecordFile* file, NetSdkPlayDataCallback data, NetSdkPlayPosCallback position,           \
       void* user))                                                                                                    \
    X(25, PlayBackByTime, int,                                                                                         \
      (int login, const NetSdkFileCondition* condition, NetSdkPlayPosCallback position, void* position_user,           \
       NetSdkPlayDataCallback data, void* data_user))                                                                  \
    X(26, StopPlayBack, int, (int play))                                                                               \
    X(27, PlayBackControl, int, (int play, int code, int value))                                                       \
    X(28, GetFileByName, int,                                                                                          \
      (int login, const NetSdkRecordFile* file, const char* path, NetSdkPlayPosCallback progress, void* user))         \
    X(30, StopGetFile, int, (int download))                                                                            \
    X(32, Upgrade, int,                                                                                                \
      (int login, const char* path, int value, NetSdkUpgradeCallback callback, void* user, int reserved))              \
    X(35, PtzControl, int, (int login, int channel, int command, int value1, int value2, int value3, int stop))        \
    X(36, SaveConfig, int, (int login, int flag, int timeout_ms))                                                      \
    X(37, SearchDevice, int, (char* buffer, int length, int* returned, int timeout_ms, const char* local_address))     \
    X(38, StartTalk, int, (int login, NetSdkTalkDataCallback callback, void* user))                                    \
    X(39, SendTalkData, int, (int talk, const char* buffer, int length))                                               \
    X(40, StopTalk, int, (int talk))                                                                                   \
    X(45, QueryDisks, int, (int login, int* values))                                                                   \
    X(56, MakeKeyFrame, int, (int login, int channel, int stream))                                                     \
    X(57, QueryDeviceText, int, (int login, char* buffer))                                                             \
    X(59, GetLargeItem, int, (int login, void* buffer, int timeout_ms))                                                \
    X(61, SetDevStatusCallback, int, (NetSdkDevStatusCallback callback, void* user))                                   \
    X(62, PreLinkState, int, (const char* device_id))                                                                  \
    X(63, PreLink, int, (const char* device_id))                                                                       \
    X(65, StartUpgradeFromServer, int, (int login, const char* answer, NetSdkUpgradeCallback callback, void* user))    \
    X(66, CheckUpgradeFromServer, int, (int login, char* answer, int timeout_ms))                                      \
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
NETSDK_API int NET_SDK_GetDevConfigV2(int login, int command, int channel, int extra, int sub_command, void* buffer,
                                      int length, int* returned, int timeout_ms);
NETSDK_API int NET_SDK_GetFileByTime_V4(int login, const NetSdkFileCondition* condition, const char* path, int flag,
                                        NetSdkPlayPosCallback progress, void* user, int value);

// The Danale and Ali cloud accounts. No such cloud is reachable from loopback: every call
// answers 0 and leaves the caller's buffers untouched.
NETSDK_API int NET_SDK_DanaLoginUser(const char* user_name, const char* password, void* result);
NETSDK_API int NET_SDK_DanaGetDeviceList(void* list, int start, int count);
NETSDK_API int NET_SDK_AliLoginUser(const char* user_name, const char* password, void* result);
NETSDK_API int NET_SDK_AliGetDeviceList(void* list);
NETSDK_API int NET_SDK_Registered(const char* account);
NETSDK_API int NET_SDK_UserRegCheck(const char* account, const char* code, const char* password);
NETSDK_API int NET_SDK_ForgetPwd(const char* account);
NETSDK_API int NET_SDK_ForgetPwdCheck(const char* account, const char* code, const char* password);
NETSDK_API int NET_SDK_AddDevice(const char* text1, const char* text2);
NETSDK_API int NET_SDK_DecDevice(const char* text);
NETSDK_API int NET_SDK_DeviceEdit(const char* text1, const char* text2);
NETSDK_API int NET_SDK_DeviceShare(const char* text1, const char* text2, const char* text3, int value);

#ifdef __cplusplus
}
static_assert(sizeof(NetSdkShortTime) == 24 && sizeof(NetSdkLongTime) == 32, "time records");
static_assert(sizeof(NetSdkFileCondition) == NETSDK_FILE_CONDITION_BYTES, "file condition is 92 bytes");
static_assert(sizeof(NetSdkRecordFile) == NETSDK_RECORD_FILE_BYTES && offsetof(NetSdkRecordFile, name) == 12 &&
                  offsetof(NetSdkRecordFile, start) == 120 && offsetof(NetSdkRecordFile, end) == 152,
              "record file layout");
#endif
