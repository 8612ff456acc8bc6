/*
 * Checks address text without a name lookup, since inet_pton takes only dotted IPv4.
 * ParseLoopbackEndpoint leaves the host part to ToLoopbackAddress, and both write their output
 * only on success.
 */
#include "LoopbackEndpoint.h"

#include <arpa/inet.h>
#include <cstdlib>

bool ToLoopbackAddress(const std::string& text, std::string* dotted)
{
    const std::string candidate = text == "localhost" ? std::string("127.0.0.1") : text;
    in_addr address{};
    if (inet_pton(AF_INET, candidate.c_str(), &address) != 1)
        return false;
    if ((ntohl(address.s_addr) >> 24) != 127)
        return false;
    *dotted = candidate;
    return true;
}

bool ParseLoopbackEndpoint(const std::string& text, LoopbackEndpoint* endpoint)
{
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    std::string host;
    if (!ToLoopbackAddress(text.substr(0, colon), &host))
        return false;
    const std::string portText = text.substr(colon + 1);
    char* end = nullptr;
    const long port = std::strtol(portText.c_str(), &end, 10);
    // Parsing must have reached the end of the text: "80x" stops at the x and is refused.
    if (portText.empty() || *end != '\0' || port < 1 || port > 65535)
        return false;
    endpoint->host = host;
    endpoint->port = static_cast<int>(port);
    return true;
}
