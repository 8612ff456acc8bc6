#pragma once

#include "CProcessBase.h"

// A logic module kept for alarms, with no handlers of its own: every request, notification and
// answer reaching it is taken by the base's defaults, which do nothing. It has no router and
// does not forward; the hub does not create it (device alarms come from the device-login
// module).
class CAlarmMdl : public CProcessBase
{
public:
    CAlarmMdl();
};
