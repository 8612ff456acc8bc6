#pragma once

// The tag every log line of the player passes to SdkLog.
constexpr const char* kPlaySdkLogTag = "corvsdk_qk_PlaySDK";
