#pragma once

#include "CorvanePullStream.h"

// corvdemo live <iotId> and corvdemo open <rtmp-url>, through libCorvanePullStream.so's exports
// alone, into an X11 window, printing the puller's events as they come:
//   live: logs in with the account (session), plays the device's live view (P2P beside the relay)
//   open: plays the URL
// Options: --talk (live: sends a 400 Hz tone once the device is ready), --mp4 out.mp4,
// --screenshot shot.png, --seconds N (default 10). Returns the exit code.
int CorvDemoStream(const char* target, CorvSessionRecord* session, int argc, char* argv[]);
