/*
 * Guards a std::thread with a flag that stays set after the body returns, so even a finished
 * worker needs Join before another Start.
 */
#include "COSThread.h"

#include <system_error>

COSThread::~COSThread()
{
    Join();
}

bool COSThread::Start(std::function<void()> body)
{
    if (m_started)
        return false;
    try {
        m_thread = std::thread(std::move(body));
        m_started = true;
    } catch (const std::system_error&) {
        m_started = false;
    }
    return m_started;
}

void COSThread::Join()
{
    if (m_thread.joinable())
        m_thread.join();
    m_started = false;
}
