/*
 * Lists the alarm kinds with their text keys and maps a channel type to one contiguous slice of
 * that list.
 */
#include "AlarmKindTexts.h"

#include "AlarmEvent.h"
#include "CInitLanguage.h"

// The order matters: AlarmKindsOfChannelType addresses rows by index, 0 to 5, 6, and 7 to 9, so a
// row added or moved here needs its ranges adjusted.
const AlarmKindText kAlarmKindTexts[kAlarmKindTextCount] = {
    {ALARM_MOTION, LANG_KEY("EventCfg.motion")},
    {ALARM_VIDEO_BLIND, LANG_KEY("EventCfg.Shelter")},
    {ALARM_VIDEO_LOSS, LANG_KEY("EventCfg.Video lost")},
    {ALARM_VIDEO_ANALYSIS, LANG_KEY("EventCfg.Analyze")},
    {ALARM_FACE, LANG_KEY("EventCfg.Face")},
    {ALARM_HUMAN, LANG_KEY("EventCfg.Human")},
    {ALARM_INPUT, LANG_KEY("EventCfg.AlarmSensor")},
    {ALARM_DISK_FULL, LANG_KEY("EventCfg.DiskFull")},
    {ALARM_DISK_ERROR, LANG_KEY("EventCfg.DiskError")},
    {ALARM_DISCONNECT, LANG_KEY("EventCfg.Disconnect")},
};

bool AlarmKindsOfChannelType(int channelType, int& first, int& count)
{
    switch (channelType) {
    case 0: // a video channel
        first = 0;
        count = 6;
        return true;
    case 1: // an alarm input
        first = 6;
        count = 1;
        return true;
    case 2: // the device itself
        first = 7;
        count = 3;
        return true;
    // first and count keep their old values here, so callers must test the result.
    default:
        return false;
    }
}
