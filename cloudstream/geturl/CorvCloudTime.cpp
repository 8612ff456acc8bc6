#include "CorvCloudTime.h"

#include <cstdio>
#include <ctime>

namespace corv {
namespace {

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 9999;

} // namespace

int32_t CloudTimeOf(const char* text)
{
    if (text == nullptr)
        return 0;
    std::tm local{};
    if (std::sscanf(text, "%d-%d-%d %d:%d:%d", &local.tm_year, &local.tm_mon, &local.tm_mday, &local.tm_hour,
                    &local.tm_min, &local.tm_sec) != 6)
        return 0;
    // A year of no recording, which the shift to 1900 could also overflow, counts as unreadable.
    if (local.tm_year < kFirstYear || local.tm_year > kLastYear)
        return 0;
    local.tm_year -= 1900;
    local.tm_mon -= 1;
    // The current flag would put dates on the other side of a change an hour off.
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    if (seconds == std::time_t(-1))
        return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(seconds)));
}

} // namespace corv
