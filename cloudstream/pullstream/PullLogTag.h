#pragma once

#include "SdkTick.h"

// The tag every log line of the stream puller passes to SdkLog.
constexpr const char* kPullLogTag = "corvsdk_qk_PullStream";

// The tick count as log lines print it.
inline unsigned long long LogTime_ms()
{
    return static_cast<unsigned long long>(SdkGetTickMs());
}
