#pragma once

#include <array>
#include <cstdint>

// An alarm kind as alarmlink.xml names it.
struct AlarmLinkKindElement
{
    int16_t kind;
    const char* element;
};

// The kinds alarmlink.xml keeps, in the order of their elements under "AlarmDevice". Face (11)
// and human (12) detection follow the eight original kinds so that they survive a restart;
// readers that know only the eight skip them.
extern const std::array<AlarmLinkKindElement, 10> kAlarmLinkFileKinds;

// The channel type of the records that hold an alarm kind: 1 (alarm input) for kind 0; 2 (the
// device as a whole) for kinds 4, 5 and 7; 0 (video channel) for every other kind.
int AlarmLinkChannelType(int kind);
