/*
 * Ends blocked socket calls from other threads by shutting down a duplicate descriptor, which acts
 * on the connection both descriptors share. The receive thread publishes a deadline through an
 * atomic, and one watch thread compares it with the clock at each tick. The watch holds weak
 * references, so a socket leaves its list once the other holders drop it.
 */
#include "RtmpSocketWatch.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

RtmpWatchedSocket::RtmpWatchedSocket(int socket)
    : m_nFd(socket >= 0 ? dup(socket) : -1)
{
}

RtmpWatchedSocket::~RtmpWatchedSocket()
{
    if (m_nFd >= 0)
        close(m_nFd);
}

void RtmpWatchedSocket::Arm(std::chrono::milliseconds bound)
{
    m_deadline = (Clock::now() + bound).time_since_epoch().count();
}

void RtmpWatchedSocket::Disarm()
{
    m_deadline = 0;
}

void RtmpWatchedSocket::StopWaitingToSend()
{
    // The duplicate shares the library's file status flags.
    if (m_nFd >= 0)
        fcntl(m_nFd, F_SETFL, fcntl(m_nFd, F_GETFL) | O_NONBLOCK);
}

void RtmpWatchedSocket::EndWaits()
{
    if (m_nFd < 0)
        return;
    // First: a use armed after the look below finds the sends no longer waiting.
    StopWaitingToSend();
    // Disarmed, only reading is shut down, so what is still to be sent can go out.
    shutdown(m_nFd, m_deadline != 0 ? SHUT_RDWR : SHUT_RD);
}

void RtmpWatchedSocket::ShutDownIfPast(Clock::time_point now)
{
    const Clock::rep deadline = m_deadline;
    // The deadline stays set after it ran out, so the exchange keeps later ticks from shutting
    // down again. The flag is set before the shutdown: a reader woken by it already finds Expired
    // true.
    if (deadline == 0 || now.time_since_epoch().count() < deadline || m_bExpired.exchange(true))
        return;
    if (m_nFd >= 0)
        shutdown(m_nFd, SHUT_RDWR);
}

RtmpSocketWatch::~RtmpSocketWatch()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bStop = true;
        m_changed.notify_all();
    }
    // Joined outside the lock, which Run needs to wake up and see m_bStop.
    if (m_thread.joinable())
        m_thread.join();
}

bool RtmpSocketWatch::Watch(const std::shared_ptr<RtmpWatchedSocket>& socket)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_thread.joinable()) {
        try {
            // The new thread waits for the lock held here, so it first looks at the list with this
            // socket in it.
            m_thread = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            return false;
        }
    }
    m_sockets.push_back(socket);
    m_changed.notify_all();
    return true;
}

void RtmpSocketWatch::Run()
{
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_bStop) {
        // Sockets no longer held by anyone else are let go of.
        m_sockets.erase(std::remove_if(m_sockets.begin(), m_sockets.end(),
                                       [](const std::weak_ptr<RtmpWatchedSocket>& socket) { return socket.expired(); }),
                        m_sockets.end());
        if (m_sockets.empty()) {
            m_changed.wait(lock, [this] { return m_bStop || !m_sockets.empty(); });
            continue;
        }
        const RtmpWatchedSocket::Clock::time_point now = RtmpWatchedSocket::Clock::now();
        for (const std::weak_ptr<RtmpWatchedSocket>& watched : m_sockets)
            if (const std::shared_ptr<RtmpWatchedSocket> socket = watched.lock())
                socket->ShutDownIfPast(now);
        // A newly watched socket does not cut this wait short; it is first looked at when the tick
        // ends.
        m_changed.wait_for(lock, kTick, [this] { return m_bStop; });
    }
}
