/*
 * Answers what an alarm type is called and which capture code it carries, from a fixed table and a
 * shared conversion, with no state of its own.
 */
#include "AlarmTypeTable.h"

#include "CodeConversions.h"

namespace {

constexpr int kTypeCount = 13;
// The index is the alarm type, so the null entries must stay to keep later ones in place: type 11
// gives "EventCfg.Face".
const char* const kTextKeys[kTypeCount] = {
    "EventCfg.AlarmSensor", "EventCfg.Motion",    "EventCfg.Shelter", "EventCfg.Lost",
    "EventCfg.DiskFull",    "EventCfg.DiskError", nullptr,            "EventCfg.Disconnect",
    "EventCfg.Analyze",     nullptr,              nullptr,            "EventCfg.Face",
    "EventCfg.Human",
};

} // namespace

const char* AlarmTypeTextKey(int alarmType)
{
    return alarmType >= 0 && alarmType < kTypeCount ? kTextKeys[alarmType] : nullptr;
}

int AlarmCaptureKind(int alarmType, int otherwise)
{
    int captureKind = otherwise;
    // Only the four types the record codes know have one; the rest keep `otherwise`.
    if (alarmType >= 0 && alarmType <= 3)
        ConvertStreamType(alarmType, &captureKind, true);
    return captureKind;
}
