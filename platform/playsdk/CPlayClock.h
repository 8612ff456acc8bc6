#pragma once

#include <cstdint>

// Paces pictures by their time stamps at the port's speed. The first picture after a reset
// sets the reference; a jump in time (a gap, a step back, a new recording) sets it again
// instead of stalling or racing.
class CPlayClock
{
public:
    static constexpr int kMinSpeedStep = -3; // 1/8
    static constexpr int kMaxSpeedStep = 3;  // 8x

    void Reset() { m_hasReference = false; }
    // Returns false when the speed is already at its limit.
    bool ChangeSpeed(int delta);
    int SpeedStep() const { return m_speedStep; }
    void SetSpeedStep(int step);
    // Wall-clock milliseconds still to wait before the picture of pts_ms is due.
    int64_t Wait_ms(int64_t pts_ms, int64_t now_ms);

    static int64_t Now_ms();

private:
    static constexpr int64_t kMaxJump_ms = 3000;

    bool m_hasReference = false;
    int64_t m_referencePts_ms = 0;
    int64_t m_referenceWall_ms = 0;
    int m_speedStep = 0;
};
