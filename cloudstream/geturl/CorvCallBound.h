#pragma once

#include <chrono>

namespace corv {

// The time a call that makes several requests in a row (a list that pages) may take in all,
// counted from construction: each request's transfer gets at most what is left of it, so a
// service that answers every page just inside the transfer time-out cannot hold the caller for
// the sum of them. Runs on the caller's thread.
class CorvCallBound
{
public:
    explicit CorvCallBound(long bound_ms);
    // What is left of the bound; 0 once it has run out.
    long Left_ms() const;

private:
    std::chrono::steady_clock::time_point m_deadline;
};

} // namespace corv
