#pragma once

// Records that cross the boundary between the client and a network SDK library. Any network SDK
// named in SDKInfo.xml reads and writes them by byte layout, so every size and offset below is
// fixed; the static_asserts keep them so. Integers are 32-bit little-endian, texts are
// zero-terminated UTF-8 in fixed arrays. Plain C++ only: the SDK libraries include this header
// without linking anything of the client.

#include <cstddef>
#include <type_traits>

// Device identity carried by the network-settings requests (164 bytes).
struct LOGININFO
{
    int nReserved; // not used by the network-settings requests
    int nRow;      // the caller's own value, handed back unchanged with the reply
    int nDevFac;   // SDK factory id
    char szIp[20];
    int nPort;
    char szUserName[64];
    char szPassWord[64];
};

// Login record passed in and out of Brav_LoginDevice: twelve words, zero-filled by the caller,
// partly preset from the device record and filled by the SDK after a successful login (48 bytes).
struct DEVLOGININFO
{
    int nTotalChannel;    // word 0
    int nAlarmChannel;    // word 1
    int nAlarmOutChannel; // word 2
    int nAnalogChannel;   // word 3
    int nDigitChannel;    // word 4
    int nTalkChannel;     // word 5
    int nReserved6;       // word 6
    int nDevType;         // word 7
    int nServiceFlag;     // word 8; its low byte is the SDK's connection flag
    int nDevClass;        // word 9
    int nExtraChannel;    // word 10
    int nReplyWord11;     // word 11
};

// The channels of one row of alarm states, a state byte each: the row a network SDK hands the
// message callback for an alarm type, and what the device-login module keeps of every type. The
// alarms of a device's alarm inputs beyond these reach the client from no SDK.
constexpr int ALARM_STATE_CHANNELS = 32;

// A PTZ preset or tour point (37 bytes, byte-aligned).
struct PRESETINFO
{
    unsigned char byChannel;  // channel, low byte
    unsigned char byPointNo;  // point number within its tour (1-based)
    unsigned char byPresetNo; // 1-255; identifies a preset within its channel
    unsigned char bySpeed;
    unsigned char byStayTime; // dwell time of a tour point, seconds
    char szName[32];          // not terminated when all 32 bytes are used
};

// One tour as read from a device (2372 bytes).
struct TOURINFO
{
    unsigned char byTourNo;
    unsigned char byReserved1;
    unsigned char byPointCount;
    unsigned char byReserved3;
    PRESETINFO points[64];
};

// The preset list of PTZ command 10 (9480 bytes).
struct PRESETLISTINFO
{
    int nReserved;
    int nCount;
    PRESETINFO presets[256];
};

// The tour list of PTZ command 36 (75912 bytes).
struct TOURLISTINFO
{
    int nReserved;
    int nCount;
    TOURINFO tours[32];
};

// One talk-audio format; the 12 parameter bytes go to Brav_StartTalk as they are (16 bytes).
struct TALKAUDIOENTRY
{
    int nAudioType;
    unsigned char byParams[12];
};

// Talk-audio capabilities of configuration command 2 (1092 bytes).
struct TALKAUDIOCAPS
{
    int nCount;
    TALKAUDIOENTRY entries[68];
};

// One channel name of configuration command 1 (132 bytes).
struct VG_CHANNELNAME_ENTRY
{
    int nChannel; // the entry's channel index, 0-based
    char szName[128];
};

// Channel names of configuration command 1: the name of channel c is at byte 4 + 132 x c
// (8448 bytes).
struct VG_CHANNELNAME_CFG
{
    VG_CHANNELNAME_ENTRY channels[64];
};

// A device's network configuration, also embedded in every LAN search result (144 bytes).
struct VG_CONFIG_NET_COMMON
{
    // Before a LAN search the client puts the local address to search from (up to 16 bytes of
    // text) at the start of the first result's record.
    char szHeader[64];
    unsigned char byIpAddr[4]; // first dotted number first
    unsigned char byNetMask[4];
    unsigned char byGateway[4];
    int nValueA;
    int nPort;
    int nReserved84;
    int nValueC;
    unsigned char byReserved92[17];
    char szMac[32];
    unsigned char byReserved141[3];
};

// Network settings of configuration command 41 (112 bytes).
struct VG_NET_CONFIGURE
{
    char szIp[20];
    char szNetMask[20];
    char szGateway[20];
    char szMac[32];
    int nPort;
    int nValueA;
    int nValueC;
    int nRead; // 1 after a read
    unsigned char byFlags[4];
};

// One LAN search result as Brav_SearchDevice fills it (420 bytes).
struct SEARCHDEVINFO
{
    char szDevName[64];
    char szIp[32];
    char szUserName[64];
    char szPassWord[64];
    int nPort;
    char szMac[40];
    int nDevType;
    int nDevFac; // SDK factory id of the SDK that found the device
    VG_CONFIG_NET_COMMON netCfg;
};

// One device of a device-state query: the caller's last known state, updated in place (68 bytes).
struct DEVSTATEINFO
{
    char szDevId[64]; // cloud or P2P identifier
    int nState;       // 1 online, 0 offline
};

// One entry of a maker's-cloud account list (324 bytes).
struct NYCLOUDDEVINFO
{
    unsigned char byItem0[12]; // passed through from the cloud's list
    unsigned char byItem12[12];
    int nType;        // 0 group, 1 cloud device, 100 device by address
    char szName[128]; // a group's name is also its id for the next list request
    char szDevId[40]; // cloud id, or the address of a device by address
    char szUserName[64];
    char szPassWord[64];
};

static_assert(sizeof(LOGININFO) == 164);
static_assert(offsetof(LOGININFO, nDevFac) == 8 && offsetof(LOGININFO, szIp) == 12);
static_assert(offsetof(LOGININFO, nPort) == 32 && offsetof(LOGININFO, szUserName) == 36);
static_assert(offsetof(LOGININFO, szPassWord) == 100);

static_assert(sizeof(DEVLOGININFO) == 48);
static_assert(offsetof(DEVLOGININFO, nDevType) == 28 && offsetof(DEVLOGININFO, nServiceFlag) == 32);
static_assert(offsetof(DEVLOGININFO, nReplyWord11) == 44);

static_assert(sizeof(PRESETINFO) == 37 && alignof(PRESETINFO) == 1);
static_assert(offsetof(PRESETINFO, byPresetNo) == 2 && offsetof(PRESETINFO, byStayTime) == 4);
static_assert(offsetof(PRESETINFO, szName) == 5);

static_assert(sizeof(TOURINFO) == 2372);
static_assert(offsetof(TOURINFO, byPointCount) == 2 && offsetof(TOURINFO, points) == 4);

static_assert(sizeof(PRESETLISTINFO) == 9480);
static_assert(offsetof(PRESETLISTINFO, nCount) == 4 && offsetof(PRESETLISTINFO, presets) == 8);

static_assert(sizeof(TOURLISTINFO) == 75912);
static_assert(offsetof(TOURLISTINFO, nCount) == 4 && offsetof(TOURLISTINFO, tours) == 8);

static_assert(sizeof(TALKAUDIOENTRY) == 16 && offsetof(TALKAUDIOENTRY, byParams) == 4);
static_assert(sizeof(TALKAUDIOCAPS) == 1092 && offsetof(TALKAUDIOCAPS, entries) == 4);

static_assert(sizeof(VG_CHANNELNAME_ENTRY) == 132 && offsetof(VG_CHANNELNAME_ENTRY, szName) == 4);
static_assert(sizeof(VG_CHANNELNAME_CFG) == 8448);

static_assert(sizeof(VG_CONFIG_NET_COMMON) == 144);
static_assert(offsetof(VG_CONFIG_NET_COMMON, byIpAddr) == 64);
static_assert(offsetof(VG_CONFIG_NET_COMMON, byNetMask) == 68);
static_assert(offsetof(VG_CONFIG_NET_COMMON, byGateway) == 72);
static_assert(offsetof(VG_CONFIG_NET_COMMON, nValueA) == 76);
static_assert(offsetof(VG_CONFIG_NET_COMMON, nPort) == 80);
static_assert(offsetof(VG_CONFIG_NET_COMMON, nValueC) == 88);
static_assert(offsetof(VG_CONFIG_NET_COMMON, szMac) == 109);

static_assert(sizeof(VG_NET_CONFIGURE) == 112);
static_assert(offsetof(VG_NET_CONFIGURE, szMac) == 60 && offsetof(VG_NET_CONFIGURE, nPort) == 92);
static_assert(offsetof(VG_NET_CONFIGURE, nValueA) == 96 && offsetof(VG_NET_CONFIGURE, nValueC) == 100);
static_assert(offsetof(VG_NET_CONFIGURE, nRead) == 104 && offsetof(VG_NET_CONFIGURE, byFlags) == 108);

static_assert(sizeof(SEARCHDEVINFO) == 420);
static_assert(offsetof(SEARCHDEVINFO, szIp) == 64 && offsetof(SEARCHDEVINFO, szUserName) == 96);
static_assert(offsetof(SEARCHDEVINFO, szPassWord) == 160 && offsetof(SEARCHDEVINFO, nPort) == 224);
static_assert(offsetof(SEARCHDEVINFO, szMac) == 228 && offsetof(SEARCHDEVINFO, nDevType) == 268);
static_assert(offsetof(SEARCHDEVINFO, nDevFac) == 272 && offsetof(SEARCHDEVINFO, netCfg) == 276);

static_assert(sizeof(DEVSTATEINFO) == 68 && offsetof(DEVSTATEINFO, nState) == 64);

static_assert(sizeof(NYCLOUDDEVINFO) == 324);
static_assert(offsetof(NYCLOUDDEVINFO, nType) == 24 && offsetof(NYCLOUDDEVINFO, szName) == 28);
static_assert(offsetof(NYCLOUDDEVINFO, szDevId) == 156 && offsetof(NYCLOUDDEVINFO, szUserName) == 196);
static_assert(offsetof(NYCLOUDDEVINFO, szPassWord) == 260);

// Copied with memcpy, queued through Qt signals and passed across the library boundary.
template <typename... Records>
constexpr bool kAllPlainRecords = ((std::is_trivially_copyable_v<Records> && std::is_standard_layout_v<Records>)&&...);
static_assert(kAllPlainRecords<LOGININFO, DEVLOGININFO, PRESETINFO, TOURINFO, PRESETLISTINFO, TOURLISTINFO,
                               TALKAUDIOENTRY, TALKAUDIOCAPS, VG_CHANNELNAME_CFG, VG_CONFIG_NET_COMMON,
                               VG_NET_CONFIGURE, SEARCHDEVINFO, DEVSTATEINFO, NYCLOUDDEVINFO>);
