#pragma once

#include <csignal>

// librtmp writes with plain send(): on a connection the peer has closed that raises SIGPIPE,
// which would end the caller's process. While this object lives, SIGPIPE is blocked on the
// calling thread; one raised meanwhile is consumed before the old mask returns.
class ScopedSigpipeBlock
{
public:
    ScopedSigpipeBlock();
    ~ScopedSigpipeBlock();
    ScopedSigpipeBlock(const ScopedSigpipeBlock&) = delete;
    ScopedSigpipeBlock& operator=(const ScopedSigpipeBlock&) = delete;

private:
    sigset_t m_oldMask;
    bool m_bWasPending = false;
};
