#pragma once

#include <cstdio>
#include <cstdlib>

// A property every input must keep, checked in the replay build and under libFuzzer alike: a
// failure is reported as a crash, so libFuzzer keeps the input that broke it.
#define FUZZ_CHECK(condition)                                                                          \
    do {                                                                                               \
        if (!(condition)) {                                                                            \
            std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #condition);   \
            std::abort();                                                                              \
        }                                                                                              \
    } while (false)
