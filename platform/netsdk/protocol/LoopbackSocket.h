#pragma once

#include "LoopbackEndpoint.h"

// A blocking TCP socket connected to a loopback endpoint within the time-out, or -1. Sends on
// it fail after a few seconds instead of blocking for ever on a peer that stopped reading.
int ConnectLoopbackSocket(const LoopbackEndpoint& endpoint, int timeout_ms);
