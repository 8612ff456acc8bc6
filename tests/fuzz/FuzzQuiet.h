#pragma once

#include "SdkLog.h"

extern "C" {
#include <libavutil/log.h>
}

// No log lines, which would only slow the fuzzing down: the SDK's (the copy this program links)
// and FFmpeg's.
inline void FuzzQuietLogs()
{
    SdkSetLogLevel(5);
    av_log_set_level(AV_LOG_QUIET);
}
