#pragma once

#include <cstddef>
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

// Reads every byte handed over: a byte outside what was allocated for them is caught by the
// address sanitizer.
inline void FuzzReadAll(const unsigned char* data, size_t size)
{
    unsigned sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum += data[i];
    static volatile unsigned s_sink = 0;
    s_sink = s_sink + sum;
}
