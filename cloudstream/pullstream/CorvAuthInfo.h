#pragma once

#include <cstdint>
#include <string>

// The account's authentication data as the registry keeps it.
struct CorvAuthInfo
{
    std::string appKey;
    std::string appSecret;
    std::string apiBaseUrl;
    std::string iotToken;
    std::string refreshToken;
    uint64_t storedAt_ms = 0;
};
