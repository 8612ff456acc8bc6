#pragma once

// Routes the log lines of the libraries below the puller into its own log and level, instead of
// the customer's standard error. Errors and warnings become level 1, notices level 0; the rest is
// dropped. Both calls act once per process; any thread.

// librtmp's log: its callback and level are process-wide and the SDK's to set.
void RouteRtmpLogToSdkLog();

// FFmpeg's av_log: process-wide too, and an application may have its own. FFmpeg offers no way to
// read the callback in place, so this is called from Corv_Stream_Init alone, where the public
// header says so: an application's own callback set after Corv_Stream_Init stays.
void RouteFfmpegLogToSdkLog();
