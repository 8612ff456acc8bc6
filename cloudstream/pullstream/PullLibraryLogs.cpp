#include "PullLibraryLogs.h"

#include "PullLogTag.h"
#include "SdkLog.h"

#include <mutex>

extern "C" {
#include <libavutil/log.h>
#include <librtmp/log.h>
}

namespace {

constexpr int kDropped = -1;

int SdkLevelOfRtmp(int level)
{
    if (level <= RTMP_LOGWARNING)
        return 1;
    return level == RTMP_LOGINFO ? 0 : kDropped;
}

int SdkLevelOfFfmpeg(int level)
{
    if (level <= AV_LOG_WARNING)
        return 1;
    return level <= AV_LOG_VERBOSE ? 0 : kDropped;
}

// Runs on whichever thread librtmp logs from.
void OnRtmpLog(int level, const char* format, va_list args)
{
    const int sdkLevel = SdkLevelOfRtmp(level);
    if (sdkLevel != kDropped && sdkLevel >= SdkGetLogLevel())
        SdkLogV(sdkLevel, kPullLogTag, format, args);
}

// Runs on whichever thread FFmpeg logs from. FFmpeg may give a line in pieces; each piece is one
// log line here, the first with the "[decoder @ context]" prefix FFmpeg itself prints.
void OnFfmpegLog(void* context, int level, const char* format, va_list args)
{
    const int sdkLevel = SdkLevelOfFfmpeg(level & 0xff);
    if (sdkLevel == kDropped || sdkLevel < SdkGetLogLevel() || (level & 0xff) > av_log_get_level())
        return;
    thread_local int printPrefix = 1;
    char line[kSdkLogBufferBytes];
    if (av_log_format_line2(context, level, format, args, line, sizeof(line), &printPrefix) < 0)
        return;
    SdkLog(sdkLevel, kPullLogTag, "%s", line);
}

} // namespace

void RouteRtmpLogToSdkLog()
{
    static std::once_flag s_routed;
    std::call_once(s_routed, [] {
        RTMP_LogSetCallback(&OnRtmpLog);
        RTMP_LogSetLevel(RTMP_LOGINFO);
    });
}

void RouteFfmpegLogToSdkLog()
{
    static std::once_flag s_routed;
    std::call_once(s_routed, [] { av_log_set_callback(&OnFfmpegLog); });
}
