#pragma once

// Views of the requests and notifications to the talk module (ids 352-399). 353 and 354 carry a
// DeviceMsg.

#include "MessageView.h"

// 352: start talking to a device.
struct TalkStartMsg
{
    int32_t audioType = 0;
    int32_t deviceId = 0;

    static constexpr auto Words()
    {
        using V = TalkStartMsg;
        return std::make_tuple(Word(0, &V::audioType), Word(6, &V::deviceId));
    }
};
