#pragma once

#include <cstdint>

namespace corv {

// A cloud time text "%d-%d-%d %d:%d:%d" (local year, month, day, hour, minute, second) as
// seconds since 1970-01-01 UTC, low 32 bits; mktime decides daylight saving for that date.
// 0 when the text does not give all six fields or its year is outside 1900..9999.
int32_t CloudTimeOf(const char* text);

} // namespace corv
