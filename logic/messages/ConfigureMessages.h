#pragma once

// Views of the requests and notifications to the configuration module (ids 252-349). 252, 255
// and 272 carry a ChannelMsg; 264 and 278 a DeviceMsg; 274 and 275 records in their texts.

#include "MessageView.h"

// 253: set a PTZ preset, szText1 its name.
struct PtzSetPresetMsg
{
    int32_t channel = 0;
    int32_t speed = 0;
    int32_t stayTime = 0;
    int32_t deviceId = 0;
    int32_t preset = 0;

    static constexpr auto Words()
    {
        using V = PtzSetPresetMsg;
        return std::make_tuple(Word(0, &V::channel), Word(1, &V::speed), Word(2, &V::stayTime), Word(6, &V::deviceId),
                               Word(7, &V::preset));
    }
};

// 254: delete a PTZ preset.
struct PtzDelPresetMsg
{
    int32_t channel = 0;
    int32_t deviceId = 0;
    int32_t preset = 0;

    static constexpr auto Words()
    {
        using V = PtzDelPresetMsg;
        return std::make_tuple(Word(0, &V::channel), Word(6, &V::deviceId), Word(7, &V::preset));
    }
};

// 256 and 257: add or delete a point of a PTZ tour (257 reads no stay time or speed); 258 deletes
// the whole tour and reads only the tour.
struct PtzTourPointMsg
{
    int32_t channel = 0;
    int32_t tour = 0;
    int32_t preset = 0;
    int32_t deviceId = 0;
    int32_t stayTime = 0;
    int32_t speed = 0;
    int32_t pointIndex = 0;

    static constexpr auto Words()
    {
        using V = PtzTourPointMsg;
        return std::make_tuple(Word(0, &V::channel), Word(1, &V::tour), Word(2, &V::preset), Word(6, &V::deviceId),
                               Word(7, &V::stayTime), Word(8, &V::speed), Word(9, &V::pointIndex));
    }
};

// 259, 260 and 261: a PTZ direction, lens or function command.
struct PtzCommandMsg
{
    int32_t channel = 0;
    int32_t command = 0;
    int32_t value = 0; // the speed of 259 and 260
    int32_t deviceId = 0;
    int32_t stop = 0; // non-zero stops the command

    static constexpr auto Words()
    {
        using V = PtzCommandMsg;
        return std::make_tuple(Word(0, &V::channel), Word(1, &V::command), Word(2, &V::value), Word(6, &V::deviceId),
                               Word(8, &V::stop));
    }
};

// 262 and 263: read or write a configuration record through buffers in the handle registry
// (263 reads no input buffer).
struct CfgConfigMsg
{
    int32_t extra = 0;
    int32_t channel = 0;
    int32_t bufferKey = 0;   // 262 the output buffer, 263 the record to write
    int32_t inBufferKey = 0; // 262 only, 0 for none
    int32_t deviceId = 0;
    int32_t command = 0;

    static constexpr auto Words()
    {
        using V = CfgConfigMsg;
        return std::make_tuple(Word(0, &V::extra), Word(1, &V::channel), Word(4, &V::bufferKey),
                               Word(5, &V::inBufferKey), Word(6, &V::deviceId), Word(7, &V::command));
    }
};

// 265: write the channel names; a VG_CHANNELNAME_CFG the module takes over, or 0 for the stored
// names.
struct CfgChannelNamesMsg
{
    int32_t namesKey = 0;
    int32_t deviceId = 0;

    static constexpr auto Words()
    {
        using V = CfgChannelNamesMsg;
        return std::make_tuple(Word(4, &V::namesKey), Word(6, &V::deviceId));
    }
};

// 267 and 268: read or write a decoder's channel tours through a buffer.
struct CfgDigiChTourMsg
{
    int32_t bufferKey = 0;
    int32_t deviceId = 0;
    int32_t channel = 0; // 267: negative for all

    static constexpr auto Words()
    {
        using V = CfgDigiChTourMsg;
        return std::make_tuple(Word(4, &V::bufferKey), Word(6, &V::deviceId), Word(7, &V::channel));
    }
};

// 269: bind a source channel to a decoder's channel.
struct CfgLinkDigiChMsg
{
    int32_t deviceId = 0; // the decoder
    int32_t channel = 0;
    int32_t sourceDeviceId = 0;
    int32_t sourceChannel = 0;

    static constexpr auto Words()
    {
        using V = CfgLinkDigiChMsg;
        return std::make_tuple(Word(6, &V::deviceId), Word(7, &V::channel), Word(8, &V::sourceDeviceId),
                               Word(9, &V::sourceChannel));
    }
};

// 271: set a decoder's screen split.
struct CfgScreenDivMsg
{
    int32_t oneChannel = 0; // 1 shows one channel
    int32_t channel = 0;    // that channel
    int32_t deviceId = 0;

    static constexpr auto Words()
    {
        using V = CfgScreenDivMsg;
        return std::make_tuple(Word(0, &V::oneChannel), Word(1, &V::channel), Word(6, &V::deviceId));
    }
};

// The answer to 270 (and 269): the decoder's split mode, 0 one cell.
struct CfgScreenDivReplyMsg
{
    int32_t splitMode = 0;
    int32_t deviceId = 0;

    static constexpr auto Words()
    {
        using V = CfgScreenDivReplyMsg;
        return std::make_tuple(Word(1, &V::splitMode), Word(6, &V::deviceId));
    }
};

// 273: switch an alarm output.
struct CfgAlarmOutputMsg
{
    bool on = false;
    int32_t output = 0;
    int32_t deviceId = 0;
    int32_t outputKind = 0; // only 1 is served

    static constexpr auto Words()
    {
        using V = CfgAlarmOutputMsg;
        return std::make_tuple(Word(0, &V::on), Word(1, &V::output), Word(6, &V::deviceId), Word(7, &V::outputKind));
    }
};

// 276: a mouse event on a device's own screen.
struct CfgMouseClickMsg
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t button = 0;
    int32_t action = 0;
    int32_t deviceId = 0;

    static constexpr auto Words()
    {
        using V = CfgMouseClickMsg;
        return std::make_tuple(Word(0, &V::x), Word(1, &V::y), Word(2, &V::button), Word(3, &V::action),
                               Word(6, &V::deviceId));
    }
};

// 277's answer in nResult; a started upgrade then reports its progress through the callback.
enum CfgUpgradeResult {
    CFG_UPGRADE_STARTED = 1,
    CFG_UPGRADE_NOT_SUPPORTED = -1, // no device to ask, or its upgrade server offers nothing
    CFG_UPGRADE_LATEST = -2,        // the device already has the latest firmware
    CFG_UPGRADE_NOT_STARTED = -3,   // the device SDK did not start it (a file it cannot send)
};

// 277: upgrade a device's firmware from szText1.
struct CfgUpgradeMsg
{
    int32_t progressKey = 0; // an UpgradeProgress in the handle registry
    int32_t deviceId = 0;
    int32_t userValue = 0;

    static constexpr auto Words()
    {
        using V = CfgUpgradeMsg;
        return std::make_tuple(Word(4, &V::progressKey), Word(6, &V::deviceId), Word(7, &V::userValue));
    }
};

// The SDK factory id of a LAN search (279) through every SDK.
constexpr int32_t kSearchEverySdk = 16;

// 279: search the LAN for devices; answered by notification 11.
struct CfgSearchDeviceMsg
{
    int32_t sdkFactory = 0;

    static constexpr auto Words() { return std::make_tuple(Word(1, &CfgSearchDeviceMsg::sdkFactory)); }
};
