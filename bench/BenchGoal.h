#pragma once

#include <cmath>
#include <cstdio>

// One goal figure on a line of its own, beside the bench's human-readable lines:
//   goal <name> <value> <unit> <target> <met|missed|no graphics hardware|cannot measure>
// scripts/run-benches.sh reads these lines into its table, so a goal is stated once, here in the
// bench that measures it. The target carries its comparison ("<200", ">=95").

inline constexpr char kGoalMet[] = "met";
inline constexpr char kGoalMissed[] = "missed";
// A goal set for graphics hardware, missed here because a software rasteriser drew: the figure
// says nothing about the hardware the goal is for.
inline constexpr char kGoalNoGraphicsHardware[] = "no graphics hardware";
// A figure this build cannot measure (a sanitizer's allocator in place of the C library's).
inline constexpr char kGoalCannotMeasure[] = "cannot measure";

// Three significant digits, never in exponent form: tables are read by people.
inline void PrintGoalResult(const char* name, double value, const char* unit, const char* comparison, double target,
                            const char* result)
{
    const double magnitude = std::fabs(value);
    const int decimals = magnitude >= 100 ? 0 : magnitude >= 10 ? 1 : magnitude >= 1 ? 2 : 3;
    std::printf("goal %s %.*f %s %s%g %s\n", name, decimals, value, unit, comparison, target, result);
    std::fflush(stdout);
}

inline void PrintGoalLine(const char* name, double value, const char* unit, const char* comparison, double target,
                          bool met)
{
    PrintGoalResult(name, value, unit, comparison, target, met ? kGoalMet : kGoalMissed);
}

// A figure that must stay below the target. Returns whether it did.
inline bool PrintGoalBelow(const char* name, double value, const char* unit, double target)
{
    const bool met = value < target;
    PrintGoalLine(name, value, unit, "<", target, met);
    return met;
}

// A figure that must reach at least the target. Returns whether it did.
inline bool PrintGoalAtLeast(const char* name, double value, const char* unit, double target)
{
    const bool met = value >= target;
    PrintGoalLine(name, value, unit, ">=", target, met);
    return met;
}

// A figure that must not exceed the target.
inline bool PrintGoalAtMost(const char* name, double value, const char* unit, double target)
{
    const bool met = value <= target;
    PrintGoalLine(name, value, unit, "<=", target, met);
    return met;
}
