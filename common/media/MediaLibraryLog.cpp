/*
 * Sets libavutil's log level behind a once-flag, so concurrent first callers don't repeat it.
 */
#include "MediaLibraryLog.h"

extern "C" {
#include <libavutil/log.h>
}

#include <mutex>

void QuietMediaLibraryLog()
{
    static std::once_flag quietLog;
    std::call_once(quietLog, [] { av_log_set_level(AV_LOG_FATAL); });
}
