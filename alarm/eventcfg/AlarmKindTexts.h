#pragma once

// The alarm kinds the linkage page offers, with their list texts, grouped by the channel type of
// the source that raises them.
struct AlarmKindText
{
    int kind;
    const char* key;
};

constexpr int kAlarmKindTextCount = 10;
extern const AlarmKindText kAlarmKindTexts[kAlarmKindTextCount];

// The range of kAlarmKindTexts a source of the channel type offers; false for an unknown type.
bool AlarmKindsOfChannelType(int channelType, int& first, int& count);
