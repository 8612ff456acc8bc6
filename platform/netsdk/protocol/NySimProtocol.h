#pragma once

// The protocol between the device network stand-ins and the device simulator (see
// platform/netsdk/README.md). Every message is this 20-byte header followed by `length` body
// bytes. Control bodies are "key=value" lines (SimFields); media bodies are NYFR frames
// (platform/common/NyStreamFormat.h); talk bodies from the client are the client's talk packets.
// All integers are little-endian.

#include <stdint.h>

#define NY_SIM_MAGIC "NYSM"

#pragma pack(push, 1)
struct NySimHeader
{
    char magic[4];     // "NYSM"
    uint16_t command;  // NySimCommand
    uint16_t kind;     // NySimKind
    uint32_t sequence; // chosen by the requester; the answer repeats it
    int32_t status;    // answers: NY_SIM_OK or an error; 0 otherwise
    uint32_t length;   // body bytes that follow
};
#pragma pack(pop)

static_assert(sizeof(NySimHeader) == 20, "NySimHeader is 20 bytes on the wire");

enum NySimKind : uint16_t {
    NY_SIM_REQUEST = 0,
    NY_SIM_ANSWER = 1,
    NY_SIM_EVENT = 2,
};

enum NySimCommand : uint16_t {
    // Any connection to a device or to the directory.
    NY_SIM_HELLO = 1, // event, first message of the server: nonce
    NY_SIM_PING = 2,  // request; answered at once
    // Login connection of a device.
    NY_SIM_LOGIN = 10, // user, digest -> device description and session token
    NY_SIM_LOGOUT = 11,
    NY_SIM_ALARM_SUBSCRIBE = 12, // on
    NY_SIM_ALARM = 13,           // event: channel, type, active
    NY_SIM_PTZ = 14,             // channel, command, value1, value2, value3, stop
    NY_SIM_KEY_FRAME = 15,       // channel, stream
    NY_SIM_MOUSE = 16,           // body passed through
    // Stream connection of a device.
    NY_SIM_STREAM_OPEN = 20,  // session, channel, stream
    NY_SIM_MEDIA = 21,        // event: one NYFR frame
    NY_SIM_AUDIO_ENABLE = 22, // on
    NY_SIM_STREAM_START = 23, // the client takes frames from now on; they begin with a key frame
    // Talk connection of a device.
    NY_SIM_TALK_OPEN = 30, // session
    NY_SIM_TALK_DATA = 31, // event: client talk packet in, NYFR audio frame out
    // Directory (P2P port server) connection.
    NY_SIM_DIR_LOGIN = 40,       // user, digest
    NY_SIM_DIR_BEST_SERVER = 41, // -> address, port
    NY_SIM_DIR_MAP = 42,         // id -> address, port of the device (after DIR_LOGIN)
    NY_SIM_DIR_LOOKUP = 43,      // id -> address, port of the device (no login: cloud back-ends)
    NY_SIM_DIR_DEV_STATE = 44,   // count, <i>.id (after DIR_LOGIN) -> <i>.state: 1 online, 0 offline
    // Configuration, on the login connection.
    NY_SIM_CONFIG_GET = 50,    // item, channel, length -> data, length (the item's whole size)
    NY_SIM_CONFIG_SET = 51,    // item, channel, data
    NY_SIM_CONFIG_SAVE = 52,   // flag
    NY_SIM_UPGRADE_CHECK = 53, // -> text: the upgrade server's firmware for the device; empty: none
    // Recordings: the search on the login connection, playback and download each on its own.
    NY_SIM_RECORD_SEARCH = 60,     // channel, type, value, start, end, max -> count, <i>.name ...
    NY_SIM_PLAYBACK_OPEN = 61,     // session, name | channel, start, end, value -> total
    NY_SIM_PLAYBACK_CONTROL = 62,  // code, value
    NY_SIM_PLAYBACK_POSITION = 63, // event: total, position (-1 at the end)
    NY_SIM_DOWNLOAD_OPEN = 64,     // session, name | channel, start, end, type -> total (bytes)
    NY_SIM_DOWNLOAD_DATA = 65,     // event: the next bytes of the file
    NY_SIM_DOWNLOAD_END = 66,      // event: total
    NY_SIM_DOWNLOAD_TOTAL = 67,    // event right after the answer: total (bytes)
    // Firmware upgrade, on its own connection.
    NY_SIM_UPGRADE_OPEN = 70,     // session, size (0: from the upgrade server), name
    NY_SIM_UPGRADE_DATA = 71,     // request: the next bytes of the file -> received
    NY_SIM_UPGRADE_PROGRESS = 72, // event: percent, state (0 running, 1 done, -1 failed)
    // LAN search: datagrams on loopback.
    NY_SIM_LAN_SEARCH = 80,      // -> body: one 312-byte item per device
    NY_SIM_LAN_SET_NETWORK = 81, // data: a 144-byte network record -> the device it named takes it
};

enum NySimStatus : int32_t {
    NY_SIM_OK = 0,
    NY_SIM_ERR_BAD_REQUEST = 2,
    NY_SIM_ERR_NO_SUCH_CHANNEL = 3,
    NY_SIM_ERR_NOT_LOGGED_IN = 4,
    NY_SIM_ERR_BAD_CREDENTIALS = 7,
    // Directory answers, as the P2P port server of the installation gives them.
    NY_SIM_ERR_DIR_UNKNOWN_DEVICE = 63101,
    NY_SIM_ERR_DIR_DEVICE_OFFLINE = 63102,
    NY_SIM_ERR_DIR_REFUSED = 63112,
};

// A larger body means a broken or hostile peer: the connection is dropped.
constexpr uint32_t kNySimMaxBody_bytes = 4u * 1024u * 1024u;
