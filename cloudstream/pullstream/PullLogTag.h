#pragma once

// The tag every log line of the stream puller passes to SdkLog.
constexpr const char* kPullLogTag = "corvsdk_qk_PullStream";
