#pragma once

struct DEVLOGININFO;

// What the client can hold of the counts a device reports: video, analog, digital and talk
// channels, alarm inputs and outputs of 0 to 64 each (the per-channel records the client shares
// with the SDKs hold channels 0-63), and at most one page of live windows of listed channels,
// the device's own with its extra ones.

// True when every count of a login reply lies within that.
bool LoginCountsInRange(const DEVLOGININFO& info);

// A stored channel or alarm count brought within 0 and the most a device may have.
int BoundedDeviceCount(int count);
