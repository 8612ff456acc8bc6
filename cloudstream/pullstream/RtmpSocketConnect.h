#pragma once

#include <atomic>

struct RTMP;

// The TCP connection of an RTMP session set up by RTMP_SetupURL, made so that a close of the
// stream can end it: the connect waits in short steps that look at stop, and the descriptor is
// handed to the caller before the RTMP handshake, so that shutting a duplicate of it down ends a
// handshake or a play that hangs. On success the socket is rtmp's, with the library's receive
// time-out and no Nagle delay, as RTMP_Connect0 leaves it; the caller goes on with RTMP_Connect1.
//
// Threads: the receive thread of a stream unit.
// The connected descriptor, or -1 (refused, unreachable, timed out after the link's time-out, or
// stopped meanwhile).
int ConnectRtmpSocket(RTMP* rtmp, const std::atomic<bool>& stop);
