#pragma once

#include <string>

// Every connection of the stand-ins and the simulator stays on this machine: only IPv4
// loopback addresses (127.0.0.0/8) and "localhost" are accepted.
struct LoopbackEndpoint
{
    std::string host; // dotted 127.x.y.z
    int port = 0;
};

// "127.0.0.1", "127.3.4.5" or "localhost" -> the dotted address; false for anything else,
// including host names that would need a lookup.
bool ToLoopbackAddress(const std::string& text, std::string* dotted);
// "host:port" with a loopback host and a port 1-65535.
bool ParseLoopbackEndpoint(const std::string& text, LoopbackEndpoint* endpoint);
