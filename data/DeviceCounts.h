#pragma once

struct DEVLOGININFO;

// What the client can hold of the counts a device reports. None may be negative.
// - Video channels (the total, analog and digital counts): 0 to 64, the channels of the records
//   the client shares with the SDKs (channel names, the live decode channels 0-63); the device's
//   listed channels with its extra ones fill at most one page of live windows. A device beyond
//   that cannot be shown: its login is refused.
// - Alarm inputs: the alarm states of a device come in rows of ALARM_STATE_CHANNELS, so the
//   client follows that many at most; a device with more is held to them.
// - Alarm outputs: the organisation tree lists a switch for each, whose number the switch request
//   carries in 16 bits; talk channels: the client talks to a device as a whole, so only whether
//   it has any counts. Both are held to 256, which keeps the tree's list finite.

// True when the login reply's counts are none negative and its video channels within the above;
// its alarm and talk counts may still need holding (HoldPortCounts).
bool LoginCountsInRange(const DEVLOGININFO& info);

// Brings the reply's alarm inputs, alarm outputs and talk channels within what the client holds;
// true when any was changed.
bool HoldPortCounts(DEVLOGININFO* info);

// A stored video channel count brought within 0 and the most a device may have.
int BoundedChannelCount(int count);
// A stored alarm input count brought within 0 and the most the client follows.
int BoundedAlarmInputCount(int count);
