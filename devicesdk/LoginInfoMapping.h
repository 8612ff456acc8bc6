#pragma once

#include "NySdkApi.h"

// A 32-bit value of the device-information record the library's login fills.
int DeviceInfoValue(const unsigned char* device_info, int offset);
// True when the device reported neither analog nor digital channels.
bool DeviceReportsNoChannels(const unsigned char* device_info);
// Writes what a successful login learned into the caller's record. Counts the device leaves
// unreported (255) keep the caller's values.
void FillLoginInfo(const unsigned char* device_info, int connect_flag, DEVLOGININFO* info);
