#pragma once

// The one message record between the user interface and the logic modules, its queue envelope,
// the module ids and the catalogue of every message id of the client.

#include <QMetaType>

#include <cstddef>
#include <cstdint>

// Every message is zeroed before its fields are set; a field that an id does not use stays zero.
// Copied by value everywhere (queues, maps, queued signals), so it holds no pointer: an address
// that must travel goes into a word as a key of CHandleRegistry.
struct Inner_Msg_t
{
    int32_t nMsgId;
    int32_t nMsgType; // INNER_MSG_TYPE
    int32_t nSeq;     // a request's number; its response carries the same number
    int32_t nResult;
    int32_t nParam[11]; // read and written through the views of messages/, one per layout
    char szText1[256];  // zero-terminated UTF-8, or a fixed record, per message id
    char szText2[256];
    char szText3[256];
    int32_t nOrigKey; // key of the message its sender parked while this chained request runs
};

// The queue element of every module: the message first, so an envelope is accepted wherever a
// message is expected.
struct Inner_Msg_Envelope_t : Inner_Msg_t
{
    int32_t nSrcModule;
    int32_t nDstModule;
};

// Other parts read the record by these offsets; they must never move.
static_assert(sizeof(Inner_Msg_t) == 832);
static_assert(offsetof(Inner_Msg_t, nMsgType) == 4);
static_assert(offsetof(Inner_Msg_t, nSeq) == 8);
static_assert(offsetof(Inner_Msg_t, nResult) == 12);
static_assert(offsetof(Inner_Msg_t, nParam) == 16);
static_assert(offsetof(Inner_Msg_t, szText1) == 60);
static_assert(offsetof(Inner_Msg_t, szText2) == 316);
static_assert(offsetof(Inner_Msg_t, szText3) == 572);
static_assert(offsetof(Inner_Msg_t, nOrigKey) == 828);
static_assert(sizeof(Inner_Msg_Envelope_t) == 840);

Q_DECLARE_METATYPE(Inner_Msg_t)

enum INNER_MSG_TYPE {
    INNER_MSG_REQUEST = 0,
    INNER_MSG_RESPONSE = 1,
    INNER_MSG_NOTIFY = 2,
};

enum MODULE_ID {
    MODULE_LOGIC = 0,
    MODULE_REALPLAY = 1,
    MODULE_DEVTALK = 2,
    MODULE_PLAYBACK = 3,
    MODULE_CONFIGURE = 4,
    // 5 names no module.
    MODULE_GUI = 6,
    MODULE_LOGINDEVICE = 7,
};

// The module that serves a message id from the user interface; ids outside every range belong
// to the hub.
constexpr int ModuleOfMsgId(int msgId)
{
    if (msgId >= 152 && msgId <= 199)
        return MODULE_REALPLAY;
    if (msgId >= 202 && msgId <= 249)
        return MODULE_LOGINDEVICE;
    if (msgId >= 252 && msgId <= 349)
        return MODULE_CONFIGURE;
    if (msgId >= 352 && msgId <= 399)
        return MODULE_DEVTALK;
    if (msgId >= 402 && msgId <= 499)
        return MODULE_PLAYBACK;
    return MODULE_LOGIC;
}

// R: request answered by a response of the same id; N: notification.
enum INNER_MSG_ID {
    // Notifications from the modules and handlers to the user interface.
    MSG_NOTIFY_DEVICE_DISCONNECT = 1,
    MSG_NOTIFY_DEVICE_ALARM = 2,
    MSG_NOTIFY_REALPLAY_RESULT = 3,
    MSG_NOTIFY_ALARM_LINK = 4,
    MSG_NOTIFY_LOG = 5, // an alarm log record, or an operation log text
    MSG_NOTIFY_REALPLAY_CLOSED = 6,
    MSG_NOTIFY_WND_REFRESH_ON = 7,
    MSG_NOTIFY_WND_REFRESH_OFF = 8,
    MSG_NOTIFY_PLAYBACK_EVENT = 9,
    MSG_NOTIFY_SAVE_DEVICE = 10,
    MSG_NOTIFY_SEARCH_RESULT = 11,
    MSG_NOTIFY_DISK_FULL = 12, // a local recording file was closed
    MSG_NOTIFY_DISK_RECYCLE = 13,
    MSG_NOTIFY_VOLUME = 14,
    MSG_NOTIFY_DECODE_PASSWORD = 15,
    MSG_NOTIFY_RECORD_FILE = 16, // a snapshot file was written, or could not be
    MSG_NOTIFY_UPDATE_DEVICE = 17,
    MSG_NOTIFY_COLOR = 18,
    MSG_NOTIFY_CLOUD_RESULT = 19, // 19 to 27: the results of 207 to 215, in that order
    MSG_NOTIFY_DEV_STATE = 28,
    MSG_NOTIFY_REPLAY_START = 29,
    MSG_NOTIFY_REPLAY_STOP = 30,
    MSG_NOTIFY_NO_RECORD = 31,
    MSG_NOTIFY_REPLAY_POS = 32,
    MSG_NOTIFY_IMPORT_RESULT = 33,
    MSG_NOTIFY_ALI_LOGIN = 34,

    // To the hub.
    MSG_DEVICE_DISCONNECTED = 101, // N from the user interface: 171 and 354 for its device

    // Live-view module (152-199).
    MSG_REALPLAY_STOP = 152,          // R
    MSG_REALPLAY_STOP_CHANNEL = 153,  // R
    MSG_REALPLAY_STOP_DEVICE = 154,   // R
    MSG_REALPLAY_EXCHANGE_WND = 156,  // R
    MSG_REALPLAY_START_RECORD = 157,  // R
    MSG_REALPLAY_STOP_RECORD = 158,   // R
    MSG_REALPLAY_SWITCH_STREAM = 159, // R
    MSG_REALPLAY_OPEN = 160,          // N
    MSG_REALPLAY_CAPTURE = 162,       // N
    MSG_REALPLAY_SOUND_ON = 163,      // N
    MSG_REALPLAY_SOUND_OFF = 164,     // N
    MSG_REALPLAY_SET_COLOR = 165,     // N
    MSG_REALPLAY_GET_COLOR = 166,     // N, answered by 18
    MSG_REALPLAY_SET_VOLUME = 167,    // N
    MSG_REALPLAY_GET_VOLUME = 168,    // N, answered by 14
    MSG_REALPLAY_DRAW_RECT = 169,     // N
    MSG_REALPLAY_SET_REGION = 170,    // N
    MSG_REALPLAY_DEVICE_LOST = 171,   // N from the hub
    MSG_REALPLAY_REPLAY_QUERY = 173,  // N
    MSG_REALPLAY_REPLAY_STOP = 174,   // N
    MSG_REALPLAY_REPLAY_PAUSE = 175,  // N
    MSG_REALPLAY_REPLAY_SEEK = 176,   // N

    // Device-login module (202-249).
    MSG_LOGIN_DEVICE = 202,           // R
    MSG_LOGIN_ADD_DEVICE = 203,       // N
    MSG_LOGIN_DEL_DEVICE = 204,       // N
    MSG_LOGIN_RELOGIN_DEVICE = 205,   // N
    MSG_LOGOUT_DEVICE = 206,          // N
    MSG_CLOUD_DANA_LOGIN = 207,       // N, answered by 19
    MSG_CLOUD_REGISTER = 208,         // N, 20
    MSG_CLOUD_REG_CHECK = 209,        // N, 21
    MSG_CLOUD_FORGET_PWD = 210,       // N, 22
    MSG_CLOUD_FORGET_PWD_CHECK = 211, // N, 23
    MSG_CLOUD_ADD_DEVICE = 212,       // N, 24
    MSG_CLOUD_DEL_DEVICE = 213,       // N, 25
    MSG_CLOUD_EDIT_DEVICE = 214,      // N, 26
    MSG_CLOUD_SHARE_DEVICE = 215,     // N, 27
    MSG_CLOUD_GET_DEV_STATE = 216,    // N, 28
    MSG_CLOUD_IMPORT_DEVICES = 217,   // N, 33
    MSG_CLOUD_ALI_LOGIN = 218,        // N, 34

    // Configuration module (252-349).
    MSG_PTZ_GET_PRESETS = 252,      // R
    MSG_PTZ_SET_PRESET = 253,       // R
    MSG_PTZ_DEL_PRESET = 254,       // R
    MSG_PTZ_GET_TOURS = 255,        // R
    MSG_PTZ_ADD_TOUR_POINT = 256,   // R
    MSG_PTZ_DEL_TOUR_POINT = 257,   // R
    MSG_PTZ_DEL_TOUR = 258,         // R
    MSG_PTZ_MOVE = 259,             // R
    MSG_PTZ_LENS = 260,             // R
    MSG_PTZ_FUNCTION = 261,         // R
    MSG_CFG_GET_CONFIG = 262,       // R
    MSG_CFG_SET_CONFIG = 263,       // R
    MSG_CFG_GET_CHANNEL_NAME = 264, // R
    MSG_CFG_SET_CHANNEL_NAME = 265, // R
    MSG_CFG_GET_DIGICH_TOUR = 267,  // R
    MSG_CFG_SET_DIGICH_TOUR = 268,  // R
    MSG_CFG_LINK_DIGICH_TOUR = 269, // R
    MSG_CFG_GET_SCREEN_DIV = 270,   // R
    MSG_CFG_SET_SCREEN_DIV = 271,   // R
    MSG_CFG_GET_DEVICE_INFO = 272,  // R
    MSG_CFG_SET_ALARM_OUTPUT = 273, // R
    MSG_CFG_SET_NET_CONFIG = 274,   // R
    MSG_CFG_SET_NET_OVER_NET = 275, // R
    MSG_CFG_MOUSE_CLICK = 276,      // N
    MSG_CFG_UPGRADE = 277,          // R
    MSG_CFG_SYNC_TIME = 278,        // N
    MSG_CFG_SEARCH_DEVICE = 279,    // N, answered by 11

    // Talk module (352-399).
    MSG_TALK_START = 352,       // R
    MSG_TALK_STOP = 353,        // R or N
    MSG_TALK_DEVICE_LOST = 354, // N from the hub

    // Playback module (402-499).
    MSG_PLAYBACK_QUERY = 402,   // R
    MSG_PLAYBACK_START = 403,   // R
    MSG_PLAYBACK_STOP = 404,    // R
    MSG_PLAYBACK_PAUSE = 405,   // R
    MSG_PLAYBACK_SEEK = 406,    // R
    MSG_PLAYBACK_CONTROL = 407, // R
};
