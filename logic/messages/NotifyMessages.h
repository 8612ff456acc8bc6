#pragma once

// Views of the notifications to the user interface (ids 1-34). 13 and 17 carry no words; 10, 31
// and the cloud answers are listed with their layouts below.

#include "MessageView.h"

// 1: a device's connection was lost.
struct DeviceDisconnectMsg
{
    int32_t deviceId = 0;
    int32_t loginHandle = 0; // the lost login; 0 when none is left to log out

    static constexpr auto Words()
    {
        using V = DeviceDisconnectMsg;
        return std::make_tuple(Word(6, &V::deviceId), Word(7, &V::loginHandle));
    }
};

// 2: a device reported an alarm.
struct DeviceAlarmMsg
{
    int32_t channel = 0;
    int32_t alarmKind = 0;
    int32_t alarmState = 0; // 1 started, 0 ended
    int32_t deviceId = 0;
    int32_t time_s = 0;

    static constexpr auto Words()
    {
        using V = DeviceAlarmMsg;
        return std::make_tuple(Word(0, &V::channel), Word(1, &V::alarmKind), Word(2, &V::alarmState),
                               Word(6, &V::deviceId), Word(7, &V::time_s));
    }
};

// 3: the result of opening a live view (160); nSeq the number the open carried.
struct RealPlayResultMsg
{
    int32_t channel = 0;
    int32_t result = 0; // 0 success, else a client error code
    int32_t wndNo = 0;
    int32_t deviceId = 0;
    int32_t wndKind = 0;

    static constexpr auto Words()
    {
        using V = RealPlayResultMsg;
        return std::make_tuple(Word(0, &V::channel), Word(1, &V::result), Word(3, &V::wndNo), Word(6, &V::deviceId),
                               Word(7, &V::wndKind));
    }
};

// 4: an alarm with linkage; the event is parked in the context under its key.
struct AlarmLinkMsg
{
    int32_t eventKey = 0;
    int32_t alarmState = 0;

    static constexpr auto Words()
    {
        using V = AlarmLinkMsg;
        return std::make_tuple(Word(0, &V::eventKey), Word(2, &V::alarmState));
    }
};

// The log kind of notification 5 that carries an operation-log text instead of an alarm.
constexpr int32_t kOperationLogKind = 10;

// 5: an alarm log record.
struct AlarmLogMsg
{
    int32_t channel = 0;
    int32_t alarmKind = 0;
    int32_t deviceId = 0;
    int32_t time_s = 0;
    int32_t logged = 0;

    static constexpr auto Words()
    {
        using V = AlarmLogMsg;
        return std::make_tuple(Word(0, &V::channel), Word(1, &V::alarmKind), Word(6, &V::deviceId), Word(7, &V::time_s),
                               Word(8, &V::logged));
    }
};

// 5 with kind 10: an operation-log row, its UTF-8 text in szText1.
struct OperationLogMsg
{
    int32_t logKind = kOperationLogKind;
    int32_t time_s = 0;

    static constexpr auto Words()
    {
        using V = OperationLogMsg;
        return std::make_tuple(Word(1, &V::logKind), Word(7, &V::time_s));
    }
};

// 6: a live view ended by itself.
struct RealPlayClosedMsg
{
    int32_t closed = 1;
    int32_t reason = 0; // a client error code for the text shown in the cells
    int32_t deviceId = 0;
    int32_t channel = 0;

    static constexpr auto Words()
    {
        using V = RealPlayClosedMsg;
        return std::make_tuple(Word(0, &V::closed), Word(1, &V::reason), Word(6, &V::deviceId), Word(7, &V::channel));
    }
};

// Which windows a refresh (7, 8) concerns.
enum REFRESH_SCOPE {
    REFRESH_LIVE_WINDOWS = 0,
    REFRESH_PLAYBACK_WINDOWS = 1,
};

// 7 and 8: a channel's stream stalled or resumed.
struct WndRefreshMsg
{
    int32_t deviceId = 0;
    int32_t channel = 0;
    int32_t scope = REFRESH_LIVE_WINDOWS;

    static constexpr auto Words()
    {
        using V = WndRefreshMsg;
        return std::make_tuple(Word(6, &V::deviceId), Word(7, &V::channel), Word(8, &V::scope));
    }
};

// 9: an event of a playback or download.
struct PlaybackEventMsg
{
    int32_t event = 0;
    int32_t mode = 0;
    int32_t serial = 0;
    int32_t value = 0; // progress events, and a DOWNLOAD_FAILURE for a failed download
    int32_t total = 0; // progress events only

    static constexpr auto Words()
    {
        using V = PlaybackEventMsg;
        return std::make_tuple(Word(0, &V::event), Word(1, &V::mode), Word(6, &V::serial), Word(7, &V::value),
                               Word(8, &V::total));
    }
};

// 11: the LAN search progress; nResult the result.
struct SearchResultMsg
{
    int32_t searches = 0;
    int32_t sdkFactory = 0; // -1 before the first answer

    static constexpr auto Words()
    {
        using V = SearchResultMsg;
        return std::make_tuple(Word(0, &V::searches), Word(1, &V::sdkFactory));
    }
};

// Why a local recording file was closed (12). After RECORD_PACKED the recording goes on in a
// new file.
enum RECORD_CLOSE_REASON {
    RECORD_STOPPED = 0,
    RECORD_PACKED = 1,
    RECORD_DISK_FULL = 2,
    RECORD_DEVICE_LOST = 3,
};

// 12: a local recording file was closed; szText1 the file name, szText2 the folder.
struct RecordClosedMsg
{
    int32_t channel = 0;
    int32_t reason = RECORD_STOPPED; // RECORD_CLOSE_REASON
    int32_t deviceId = 0;
    int32_t begin_s = 0;
    int32_t end_s = 0;

    static constexpr auto Words()
    {
        using V = RecordClosedMsg;
        return std::make_tuple(Word(0, &V::channel), Word(1, &V::reason), Word(6, &V::deviceId), Word(7, &V::begin_s),
                               Word(8, &V::end_s));
    }
};

// 15: the play SDK's password state of a decode port.
struct DecodePasswordMsg
{
    int32_t port = 0;
    int32_t status = 0;

    static constexpr auto Words()
    {
        using V = DecodePasswordMsg;
        return std::make_tuple(Word(0, &V::port), Word(6, &V::status));
    }
};

// 16: a picture was written to szText1 (nResult 0) or could not be.
struct PictureFileMsg
{
    int32_t channel = 0;
    int32_t pictureType = 0;
    int32_t deviceId = 0;
    int32_t time_s = 0;

    static constexpr auto Words()
    {
        using V = PictureFileMsg;
        return std::make_tuple(Word(0, &V::channel), Word(1, &V::pictureType), Word(6, &V::deviceId),
                               Word(7, &V::time_s));
    }
};

// 18: a channel's picture colours, the answer to 166.
struct ColorMsg
{
    int32_t channel = 0;
    int32_t brightness = 0;
    int32_t contrast = 0;
    int32_t saturation = 0;
    int32_t deviceId = 0;
    int32_t hue = 0;

    static constexpr auto Words()
    {
        using V = ColorMsg;
        return std::make_tuple(Word(0, &V::channel), Word(1, &V::brightness), Word(2, &V::contrast),
                               Word(3, &V::saturation), Word(6, &V::deviceId), Word(7, &V::hue));
    }
};

// 19-28, 33 and 34: the answer to a cloud-account request.
struct CloudAnswerMsg
{
    int32_t value = 0;
    int32_t extra = 0;

    static constexpr auto Words()
    {
        using V = CloudAnswerMsg;
        return std::make_tuple(Word(6, &V::value), Word(7, &V::extra));
    }
};

// 29, 30 and 31: an instant replay started, stopped, or found nothing to play.
struct ReplayStateMsg
{
    int32_t channel = 0;
    int32_t wndNo = 0;
    int32_t deviceId = 0;

    static constexpr auto Words()
    {
        using V = ReplayStateMsg;
        return std::make_tuple(Word(0, &V::channel), Word(1, &V::wndNo), Word(6, &V::deviceId));
    }
};

// Why 31 came, in its result: a replay asked for ends in live view with one of these.
enum ReplayRefusal {
    REPLAY_NOTHING_RECORDED = 0, // the device found no recording in the span
    REPLAY_SEARCH_FAILED = 1,    // the device's search answered an error
    REPLAY_SEARCH_BUSY = 2,      // another search of recordings was running
    REPLAY_NOT_STARTED = 3,      // recordings were found but their playback did not start
    // The channel's one live stream, which a replay takes over, also serves another window (an
    // alarm pop-up, the configuration preview) or a local recording.
    REPLAY_CHANNEL_SHOWN_ELSEWHERE = 4,
    REPLAY_CHANNEL_RECORDING = 5,
};

// 32: the position of an instant replay.
struct ReplayPosMsg
{
    int32_t channel = 0;
    int32_t position = 0;
    int32_t deviceId = 0;
    int32_t time_s = 0;

    static constexpr auto Words()
    {
        using V = ReplayPosMsg;
        return std::make_tuple(Word(0, &V::channel), Word(1, &V::position), Word(6, &V::deviceId), Word(7, &V::time_s));
    }
};
