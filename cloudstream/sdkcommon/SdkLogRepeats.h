#pragma once

#include <cstdint>
#include <mutex>

// Keeps a flood of one line (damage from a hostile stream, many a second) off standard error:
// the same text at the same level is let through at most once a second; the next one let through
// tells how many were left out. Lines that differ (another port, another count) are other lines.
// Any thread.
class SdkLogRepeats
{
public:
    static constexpr uint64_t kWindow_ms = 1000;

    // 0 or more: the line is written, with that many like it left out before it; -1: it is left out.
    long long Admit(int level, const char* text, uint64_t now_ms);

private:
    struct Slot
    {
        uint64_t shape = 0;
        uint64_t windowStart_ms = 0;
        long long leftOut = 0;
        bool used = false;
    };
    static constexpr int kSlots = 64;

    std::mutex m_lock;
    Slot m_slots[kSlots];
};
