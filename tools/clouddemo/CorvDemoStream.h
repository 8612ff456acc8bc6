#pragma once

#include "CorvanePullStream.h"

// corvdemo live <iotId>, corvdemo open <rtmp-url> and corvdemo hls <m3u8-url>, through libCorvanePullStream.so's exports
// alone, into an X11 window, printing the puller's events as they come:
//   live: logs in with the account (session), plays the device's live view (P2P beside the relay)
//   open: plays the URL
//   hls: plays the recording from its playlist
// Options: --talk (live: sends a 400 Hz tone once the device is ready), --mp4 out.mp4,
// --screenshot shot.png, --snapshot shot.jpg, --seek ms (after the first second), --seconds N
// (default 10). Returns the exit code.
enum class CorvDemoSource { Open, Live, Hls };
int CorvDemoStream(CorvDemoSource source, const char* target, CorvSessionRecord* session, int argc, char* argv[]);
