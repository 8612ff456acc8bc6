/*
 * Pairs alarm kinds with their XML element names and maps a kind to its channel type. The table
 * and the switch are independent, so a new kind may need an entry in both.
 */
#include "AlarmLinkKinds.h"

#include "AlarmEvent.h"

// The spellings are part of the file format; correcting one would lose the links stored under it.
const std::array<AlarmLinkKindElement, 10> kAlarmLinkFileKinds{{
    {ALARM_MOTION, "MotionDetecet"},
    {ALARM_VIDEO_LOSS, "VideoLost"},
    {ALARM_INPUT, "AlarmSensor"},
    {ALARM_VIDEO_BLIND, "VideoShelter"},
    {ALARM_DISK_FULL, "DISKFul"},
    {ALARM_DISK_ERROR, "DISKError"},
    {ALARM_DISCONNECT, "Disconnect"},
    {ALARM_VIDEO_ANALYSIS, "Analyze"},
    {ALARM_FACE, "FaceDetect"},
    {ALARM_HUMAN, "HumanDetect"},
}};

int AlarmLinkChannelType(int kind)
{
    switch (kind) {
    case ALARM_INPUT:
        return 1;
    case ALARM_DISK_FULL:
    case ALARM_DISK_ERROR:
    case ALARM_DISCONNECT:
        return 2;
    default:
        return 0;
    }
}
