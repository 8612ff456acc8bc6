/*
 * Changes the mask of the calling thread, so the object must be destroyed on the thread that made
 * it.
 */
#include "ScopedSigpipeBlock.h"

#include <pthread.h>
#include <time.h>

ScopedSigpipeBlock::ScopedSigpipeBlock()
{
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    // A SIGPIPE pending from before is not this object's to consume, so the destructor leaves it.
    m_bWasPending = sigismember(&pending, SIGPIPE) == 1;
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &block, &m_oldMask);
}

ScopedSigpipeBlock::~ScopedSigpipeBlock()
{
    if (!m_bWasPending) {
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE) == 1) {
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            const timespec none = {0, 0};
            // The zero timeout makes this return at once.
            sigtimedwait(&pipe, nullptr, &none);
        }
    }
    pthread_sigmask(SIG_SETMASK, &m_oldMask, nullptr);
}
