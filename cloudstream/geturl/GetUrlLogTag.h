#pragma once

// The tag every log line of the cloud API library passes to SdkLog.
constexpr const char* kGetUrlLogTag = "corvsdk_qk_GetUrl";
