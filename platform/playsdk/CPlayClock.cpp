/*
 * Turns time stamps into waiting times, measured from a reference pair of media and wall time.
 * Changing the speed drops the reference, so time already played is not rescaled.
 */
#include "CPlayClock.h"

#include <chrono>

bool CPlayClock::ChangeSpeed(int delta)
{
    const int step = m_speedStep + delta;
    if (step < kMinSpeedStep || step > kMaxSpeedStep)
        return false;
    SetSpeedStep(step);
    return true;
}

void CPlayClock::SetSpeedStep(int step)
{
    m_speedStep = step;
    Reset();
}

int64_t CPlayClock::Wait_ms(int64_t pts_ms, int64_t now_ms)
{
    if (m_hasReference) {
        const int64_t media_ms = pts_ms - m_referencePts_ms;
        // Each step doubles the speed: 400 ms of media take 100 ms at step 2 and 800 ms at step
        // -1.
        const int64_t scaled_ms = m_speedStep >= 0 ? media_ms >> m_speedStep : media_ms << -m_speedStep;
        const int64_t wait_ms = m_referenceWall_ms + scaled_ms - now_ms;
        if (media_ms >= 0 && wait_ms <= kMaxJump_ms && wait_ms >= -kMaxJump_ms)
            return wait_ms > 0 ? wait_ms : 0;
    }
    m_hasReference = true;
    m_referencePts_ms = pts_ms;
    m_referenceWall_ms = now_ms;
    return 0;
}

int64_t CPlayClock::Now_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
