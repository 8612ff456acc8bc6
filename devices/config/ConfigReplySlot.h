#pragma once

#include <atomic>
#include <cstdint>

// The newest reply the host has been given, as one atomic serial and result, so a reply that
// arrives before its wait has begun is still there when the wait looks. A reply of an older
// request (one that came after its wait timed out) never replaces a newer one. Any thread.
class ConfigReplySlot
{
public:
    // Keeps the reply unless a newer one is held.
    void Store(int serial, int result);
    // Whether the reply of that request has arrived, and its result.
    bool Take(int serial, int* result) const;

private:
    std::atomic<int64_t> m_reply{0}; // serial in the high word, result in the low word
};
