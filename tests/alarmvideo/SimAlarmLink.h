#pragma once

#include "CAlarmLinkManager.h"
#include "CDataCenter.h"

#include <QByteArray>

// What the end-to-end alarm tests share: simulator device 1, a DVR of four channels and one alarm
// input whose password is "good", and a linkage written into the store as the linkage page
// would write it.
namespace SimAlarmLink {

inline const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "name": "dvr", "port": 0, "user": "admin", "password": "good", "analog_channels": 4, "alarm_inputs": 1}
  ]
})";

constexpr int kMotion = 1;

// The linkage of an alarm kind on a video channel of the device, in force all week with its
// windows opened (Open 1); `edit` sets the rest under the store's linkage lock.
template <typename Edit>
void LinkVideoAlarm(int devId, int channel, int kind, Edit edit)
{
    CDataCenter* store = CDataCenter::GetInstance();
    store->LockAlarmLinks();
    CAlarmLinkDevice* source = store->GetAlarmLinkManager()->AddAlarmDevice(devId, channel, 0);
    CAlarmLinkChannel* linkage = source->AddAlarm(kind);
    linkage->ResetSchedule();
    linkage->Open = 1;
    edit(*linkage);
    store->UnlockAlarmLinks();
}

} // namespace SimAlarmLink
