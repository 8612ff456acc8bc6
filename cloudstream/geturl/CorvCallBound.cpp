/*
 * Turns a duration into a steady-clock deadline, so wall clock changes do not affect the time
 * left.
 */
#include "CorvCallBound.h"

#include <algorithm>

namespace corv {

CorvCallBound::CorvCallBound(long bound_ms)
    : m_deadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(bound_ms))
{
}

long CorvCallBound::Left_ms() const
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now());
    // Past the deadline the difference is negative.
    return std::max<long>(0, static_cast<long>(left.count()));
}

} // namespace corv
