#pragma once

#include <atomic>

// A counter raised from any thread without a lock; the first value handed out is 1, so 0 can
// mean "none" wherever its values are used as numbers or keys.
class CAtomicCounter
{
public:
    int Increment() { return m_value.fetch_add(1, std::memory_order_relaxed) + 1; }

private:
    std::atomic<int> m_value{0};
};
