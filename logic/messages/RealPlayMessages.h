#pragma once

// Views of the requests and notifications to the live-view module (ids 152-199). 153, 158, 166,
// 168, 171 and 174 carry only a ChannelMsg or DeviceMsg.

#include "MessageView.h"

// 152: stop one window's view of a channel.
struct RealPlayStopMsg
{
    int32_t channel = 0;
    int32_t wndNo = 0;
    bool closeRecording = false; // close the channel's recording even while other windows show it
    int32_t wndKind = 0;         // 0 reads as a live-page window
    int32_t wndKey = 0;          // the window's widget in the handle registry
    int32_t wndHandle = 0;
    int32_t deviceId = 0;

    static constexpr auto Words()
    {
        using V = RealPlayStopMsg;
        return std::make_tuple(Word(0, &V::channel), Word(1, &V::wndNo), Word(2, &V::closeRecording),
                               Word(3, &V::wndKind), Word(4, &V::wndKey), Word(5, &V::wndHandle),
                               Word(6, &V::deviceId));
    }
};

// 154: stop every stream of a device, then log it out when asked to.
struct RealPlayStopDeviceMsg
{
    bool logoutAfter = false;
    int32_t sdkFactory = 0; // for the logout
    int32_t deviceId = 0;
    int32_t loginHandle = 0; // for the logout; 0 the device's own

    static constexpr auto Words()
    {
        using V = RealPlayStopDeviceMsg;
        return std::make_tuple(Word(0, &V::logoutAfter), Word(1, &V::sdkFactory), Word(6, &V::deviceId),
                               Word(7, &V::loginHandle));
    }
};

// 156: swap the streams of two windows; the reply names the windows by number.
struct RealPlayExchangeMsg
{
    int32_t deviceA = 0;
    int32_t deviceB = 0;
    int32_t channelA = 0;
    int32_t channelB = 0;
    int32_t wndKeyA = 0;
    int32_t wndKeyB = 0;
    int32_t wndNoB = 0;
    int32_t wndNoA = 0;

    static constexpr auto Words()
    {
        using V = RealPlayExchangeMsg;
        return std::make_tuple(Word(0, &V::deviceA), Word(1, &V::deviceB), Word(2, &V::channelA), Word(3, &V::channelB),
                               Word(4, &V::wndKeyA), Word(5, &V::wndKeyB), Word(6, &V::wndNoB), Word(7, &V::wndNoA));
    }
};

// 157 and 158: start or stop the local recording of a channel (158 ignores the type). nOrigKey
// carries the window number for the reply.
struct RealPlayRecordMsg
{
    int32_t channel = 0;
    int32_t recordType = 0;
    int32_t deviceId = 0;

    static constexpr auto Words()
    {
        using V = RealPlayRecordMsg;
        return std::make_tuple(Word(0, &V::channel), Word(1, &V::recordType), Word(6, &V::deviceId));
    }
};

// 159: switch a channel between main and sub stream.
struct RealPlaySwitchStreamMsg
{
    int32_t channel = 0;
    int32_t wndNo = 0;
    int32_t deviceId = 0;

    static constexpr auto Words()
    {
        using V = RealPlaySwitchStreamMsg;
        return std::make_tuple(Word(0, &V::channel), Word(1, &V::wndNo), Word(6, &V::deviceId));
    }
};

// 160: open a channel's live view in a window; answered by notification 3. nSeq carries the open's
// number for its window (0 none), which the answer carries back in its own nSeq.
struct RealPlayOpenMsg
{
    int32_t channel = 0;
    int32_t streamType = 0;
    int32_t wndKind = 0;
    int32_t captureKind = 0; // the alarm type of the picture taken on open
    int32_t wndKey = 0;
    int32_t wndHandle = 0;
    int32_t deviceId = 0;
    bool captureOnOpen = false;
    int32_t wndNo = 0;
    int32_t openArg = 0;
    int32_t drawBackKey = 0; // a DrawBackPair in the handle registry, or 0

    static constexpr auto Words()
    {
        using V = RealPlayOpenMsg;
        return std::make_tuple(Word(0, &V::channel), Word(1, &V::streamType), Word(2, &V::wndKind),
                               Word(3, &V::captureKind), Word(4, &V::wndKey), Word(5, &V::wndHandle),
                               Word(6, &V::deviceId), Word(7, &V::captureOnOpen), Word(8, &V::wndNo),
                               Word(9, &V::openArg), Word(10, &V::drawBackKey));
    }
};

// 160 as the alarm pop-up parks it while its device logs in: the cell's stay time beside the
// RealPlayOpenMsg words (in place of openArg).
struct AlarmOpenStayMsg
{
    int32_t stayTime_s = 0;

    static constexpr auto Words() { return std::make_tuple(Word(9, &AlarmOpenStayMsg::stayTime_s)); }
};

// 162: take a picture of a channel into szText1; answered by notification 16.
struct RealPlayCaptureMsg
{
    int32_t channel = 0;
    int32_t captureKind = 0;
    int32_t wndKind = 0;
    int32_t deviceId = 0;
    int32_t pictureFormat = 0;

    static constexpr auto Words()
    {
        using V = RealPlayCaptureMsg;
        return std::make_tuple(Word(0, &V::channel), Word(1, &V::captureKind), Word(2, &V::wndKind),
                               Word(6, &V::deviceId), Word(7, &V::pictureFormat));
    }
};

// 163 and 164: sound of a channel on or off.
struct RealPlaySoundMsg
{
    int32_t channel = 0;
    int32_t noDeviceAudio = 0;
    int32_t deviceId = 0;

    static constexpr auto Words()
    {
        using V = RealPlaySoundMsg;
        return std::make_tuple(Word(0, &V::channel), Word(1, &V::noDeviceAudio), Word(6, &V::deviceId));
    }
};

// 165: set a channel's picture colours. Saturation and hue travel in nOrigKey and nSeq.
struct RealPlayColorMsg
{
    int32_t channel = 0;
    int32_t brightness = 0;
    int32_t contrast = 0;
    int32_t deviceId = 0;

    static constexpr auto Words()
    {
        using V = RealPlayColorMsg;
        return std::make_tuple(Word(0, &V::channel), Word(1, &V::brightness), Word(2, &V::contrast),
                               Word(6, &V::deviceId));
    }
};

// 167, and its answer 14 to 168: a channel's sound volume.
struct RealPlayVolumeMsg
{
    int32_t channel = 0;
    int32_t volume = 0;
    int32_t deviceId = 0;

    static constexpr auto Words()
    {
        using V = RealPlayVolumeMsg;
        return std::make_tuple(Word(0, &V::channel), Word(1, &V::volume), Word(6, &V::deviceId));
    }
};

// 169 and 170: draw a rectangle or set the display region of a window; the two corners travel as
// int pairs in szText1 and szText2.
struct RealPlayDrawMsg
{
    int32_t channel = 0;
    bool enable = false; // 170 only
    int32_t wndKey = 0;
    int32_t deviceId = 0;
    int32_t streamType = 0;
    int32_t wndNo = 0; // 169: the window's index; 170: page x 1000 + index
    int32_t page = 0;  // 169 only

    static constexpr auto Words()
    {
        using V = RealPlayDrawMsg;
        return std::make_tuple(Word(0, &V::channel), Word(1, &V::streamType), Word(2, &V::enable), Word(4, &V::wndKey),
                               Word(6, &V::deviceId), Word(8, &V::wndNo), Word(10, &V::page));
    }
};

// 173: replay a live channel's last minutes in its window.
struct RealPlayReplayQueryMsg
{
    int32_t channel = 0;
    int32_t streamType = 0;
    int32_t recordType = 0;
    int32_t wndKey = 0;
    int32_t wndHandle = 0;
    int32_t deviceId = 0;
    int32_t wndNo = 0;

    static constexpr auto Words()
    {
        using V = RealPlayReplayQueryMsg;
        return std::make_tuple(Word(0, &V::channel), Word(1, &V::streamType), Word(3, &V::recordType),
                               Word(4, &V::wndKey), Word(5, &V::wndHandle), Word(6, &V::deviceId), Word(8, &V::wndNo));
    }
};

// 175: pause or resume the replay.
struct RealPlayReplayPauseMsg
{
    int32_t channel = 0;
    bool pause = false;
    int32_t deviceId = 0;

    static constexpr auto Words()
    {
        using V = RealPlayReplayPauseMsg;
        return std::make_tuple(Word(0, &V::channel), Word(1, &V::pause), Word(6, &V::deviceId));
    }
};

// 176: move the replay to a position.
struct RealPlayReplaySeekMsg
{
    int32_t channel = 0;
    int32_t position = 0;
    int32_t deviceId = 0;

    static constexpr auto Words()
    {
        using V = RealPlayReplaySeekMsg;
        return std::make_tuple(Word(0, &V::channel), Word(1, &V::position), Word(6, &V::deviceId));
    }
};
