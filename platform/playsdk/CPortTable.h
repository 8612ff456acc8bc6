#pragma once

#include "CPlayPort.h"

#include <functional>

// The SDK's ports, created on first use and kept for the life of the process (the library is
// never unloaded, and decode threads must not be torn down by static destruction).
class CPortTable
{
public:
    static constexpr int kPortCount = 128;

    // Null for a port number outside 0-127.
    static CPlayPort* Port(int port);
    // Visits the ports that exist so far.
    static void ForEach(const std::function<void(CPlayPort&)>& visit);
};
