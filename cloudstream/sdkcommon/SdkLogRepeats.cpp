#include "SdkLogRepeats.h"

namespace {

// FNV-1a over the level and the text.
uint64_t ShapeOf(int level, const char* text)
{
    uint64_t hash = 1469598103934665603ull ^ uint64_t(level);
    for (const char* at = text; *at; ++at)
        hash = (hash ^ uint8_t(*at)) * 1099511628211ull;
    return hash;
}

} // namespace

long long SdkLogRepeats::Admit(int level, const char* text, uint64_t now_ms)
{
    const uint64_t shape = ShapeOf(level, text);
    std::lock_guard<std::mutex> lock(m_lock);
    Slot& slot = m_slots[shape % kSlots];
    if (slot.used && slot.shape == shape && now_ms - slot.windowStart_ms < kWindow_ms) {
        ++slot.leftOut;
        return -1;
    }
    // Another shape taking the slot forgets the count of the one before: a bounded table.
    const long long leftOut = slot.used && slot.shape == shape ? slot.leftOut : 0;
    slot = Slot{shape, now_ms, 0, true};
    return leftOut;
}
