#pragma once

#include <QString>

// The alarm pop-up's view of an alarm type: the text key of its label and the code a capture of
// it carries.

// The type's text key, e.g. "EventCfg.Motion"; null for a type without a label (6, 9, 10 and
// every code outside 0-12).
const char* AlarmTypeTextKey(int alarmType);
// The capture code of types 0-3 (11, 12, 17, 16); `otherwise` for any other type.
int AlarmCaptureKind(int alarmType, int otherwise);
