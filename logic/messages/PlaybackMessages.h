#pragma once

// Views of the requests to the playback module (ids 402-499). A request names a stored playback
// request by its serial number and mode.

#include "MessageView.h"

// 402: search a stored query's records.
struct PlaybackQueryMsg
{
    int32_t queryId = 0;

    static constexpr auto Words() { return std::make_tuple(Word(0, &PlaybackQueryMsg::queryId)); }
};

// The answer to 402 repeats its result in the query's word.
struct PlaybackQueryReplyMsg
{
    int32_t result = 0;

    static constexpr auto Words() { return std::make_tuple(Word(0, &PlaybackQueryReplyMsg::result)); }
};

// 404 and 405: stop or pause a playback or download.
struct PlaybackRefMsg
{
    int32_t serial = 0;
    int32_t mode = 0;       // PLAYBACK_MODE
    int32_t linkedWnd = -1; // the window tied to the request's, -1 none
    bool flag = false;      // 404: the final stop of a file playback; 405: pause (else resume)
    int32_t window = 0;     // playback window 0-8

    static constexpr auto Words()
    {
        using V = PlaybackRefMsg;
        return std::make_tuple(Word(0, &V::serial), Word(1, &V::mode), Word(3, &V::linkedWnd), Word(6, &V::flag),
                               Word(8, &V::window));
    }
};

// The results of 403 besides 0 (started).
enum PlaybackStartResult {
    PLAYBACK_START_FAILED = -1,         // the device did not start it
    PLAYBACK_START_DEVICE_UNKNOWN = -7, // no device of the request's id
    PLAYBACK_START_PATH_REFUSED = -9,   // the download's file could not be made
    PLAYBACK_START_CHANNEL_BUSY = -10,  // the channel already plays back or downloads
};

// 403: start a playback or download; szText1 the download path.
struct PlaybackStartMsg
{
    int32_t serial = 0;
    int32_t mode = 0;
    bool byTimeInFile = false;

    static constexpr auto Words()
    {
        using V = PlaybackStartMsg;
        return std::make_tuple(Word(0, &V::serial), Word(1, &V::mode), Word(6, &V::byTimeInFile));
    }
};

// 406: move a playback.
struct PlaybackSeekMsg
{
    int32_t serial = 0;
    int32_t mode = 0;
    int32_t linkedWnd = -1; // the window tied to the request's, -1 none
    bool restart = false;
    int32_t ratio = 0;  // the position in a file, in thousandths
    int32_t window = 0; // playback window 0-8

    static constexpr auto Words()
    {
        using V = PlaybackSeekMsg;
        return std::make_tuple(Word(0, &V::serial), Word(1, &V::mode), Word(3, &V::linkedWnd), Word(6, &V::restart),
                               Word(7, &V::ratio), Word(8, &V::window));
    }
};

// 407: a playback control command (speed, sound, ...).
struct PlaybackControlMsg
{
    int32_t serial = 0;
    int32_t mode = 0;
    int32_t command = 0; // speed: 1 normal or faster, 0 slower
    int32_t value = 0;   // speed: steps from normal, 0-3

    static constexpr auto Words()
    {
        using V = PlaybackControlMsg;
        return std::make_tuple(Word(0, &V::serial), Word(1, &V::mode), Word(2, &V::command), Word(7, &V::value));
    }
};
