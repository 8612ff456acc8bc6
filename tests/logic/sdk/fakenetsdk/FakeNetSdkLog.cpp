/*
 * Keeps scripted results and the call log in one object behind one mutex, so fakes on several
 * threads can look up answers and append lines at once.
 */
#include "FakeNetSdkLog.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

struct FakeState
{
    std::mutex mutex;
    std::map<std::string, int> results;
    std::string log;
};

// Created on first use, which C++ makes thread-safe, so no call can come before its construction.
FakeState& State()
{
    static FakeState state;
    return state;
}

} // namespace

void FakeNetSdk_SetResult(const char* key, int result)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().results[key] = result;
}

int FakeNetSdk_Result(const char* key)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    // A lookup with find leaves unscripted keys out of the map.
    const auto it = State().results.find(key);
    return it == State().results.end() ? 0 : it->second;
}

void FakeNetSdk_Record(const char* line)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().log.append(line).append(1, '\n');
}

int FakeNetSdk_CallLog(char* buffer, int size)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    const int length = static_cast<int>(State().log.size());
    if (buffer && size > 0) {
        // One byte stays free for the terminator: 10 characters into a buffer of 8 copies 7, yet
        // returns 10.
        const int copied = length < size - 1 ? length : size - 1;
        std::memcpy(buffer, State().log.data(), static_cast<size_t>(copied));
        buffer[copied] = '\0';
    }
    return length;
}

void FakeNetSdk_Reset()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().results.clear();
    State().log.clear();
}
