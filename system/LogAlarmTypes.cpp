/*
 * Holds the log page's alarm-type list and finds the text for a record's code by scanning that
 * same list. The table keeps only text keys; translation happens at each call.
 */
#include "LogAlarmTypes.h"

#include "AlarmEvent.h"
#include "CInitLanguage.h"
#include "LogQueries.h"

const LogAlarmType kLogAlarmTypes[kLogAlarmTypeCount] = {
    {ALARM_TYPE_ANY, LANG_KEY("Log.All")},
    {ALARM_INPUT, LANG_KEY("Log.AlarmSensor")},
    {ALARM_MOTION, LANG_KEY("Log.Motion")},
    {ALARM_VIDEO_BLIND, LANG_KEY("Log.Shelter")},
    {ALARM_VIDEO_LOSS, LANG_KEY("Log.Lost")},
    {ALARM_DISK_FULL, LANG_KEY("Log.DiskFul")},
    {ALARM_DISK_ERROR, LANG_KEY("Log.DiskError")},
    {ALARM_SOUND, LANG_KEY("Log.SoundDetect")},
    {ALARM_DISCONNECT, LANG_KEY("Log.Disconnect")},
    {ALARM_VIDEO_ANALYSIS, LANG_KEY("Log.Analyze")},
    {ALARM_FACE, LANG_KEY("Log.Face")},
    {ALARM_HUMAN, LANG_KEY("Log.Human")},
};

QString LogAlarmTypeText(int code)
{
    // The table has an entry for this code too, so without the check a record would be labelled
    // "Log.All".
    if (code == ALARM_TYPE_ANY)
        return QString();
    for (const LogAlarmType& type : kLogAlarmTypes) {
        if (type.code == code)
            return TranslateKey(QLatin1String(type.key));
    }
    return QString();
}
