/*
 * Opens the TCP connection for an RTMP session: resolves the host, connects without blocking so
 * that stop can be looked at, then makes the socket blocking again and stores it in the session.
 * Each failure before that closes the descriptor and leaves the session's socket field as it was.
 */
#include "RtmpSocketConnect.h"

#include <librtmp/rtmp.h>

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Short steps, so that a close is not kept waiting.
constexpr int kStopCheckStep_ms = 20;
constexpr int kDefaultRtmpPort = 1935;

// The address of the session's host, IPv4 as librtmp connects; false when it does not resolve.
bool ResolveHost(const RTMP& rtmp, sockaddr_in* address)
{
    // The host name is a pointer with a length, while getaddrinfo needs a terminated string.
    const std::string host(rtmp.Link.hostname.av_val, static_cast<size_t>(rtmp.Link.hostname.av_len));
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    *address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    // The first address was copied out above, since this frees the list it lives in.
    freeaddrinfo(found);
    address->sin_port = htons(rtmp.Link.port ? rtmp.Link.port : kDefaultRtmpPort);
    return true;
}

// Waits for a non-blocking connect to end; true once connected.
bool AwaitConnected(int fd, int timeout_ms, const std::atomic<bool>& stop)
{
    // Time is counted in poll steps, not read from a clock: a time-out of 10 s is 500 steps of 20
    // ms.
    for (int waited_ms = 0; waited_ms < timeout_ms && !stop; waited_ms += kStopCheckStep_ms) {
        pollfd writable = {fd, POLLOUT, 0};
        const int ready = poll(&writable, 1, kStopCheckStep_ms);
        if (ready < 0)
            return false;
        if (ready > 0) {
            // A failed connect makes the socket writable too; only SO_ERROR tells the two apart.
            int error = 0;
            socklen_t size = sizeof(error);
            return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
    }
    return false;
}

} // namespace

int ConnectRtmpSocket(RTMP* rtmp, const std::atomic<bool>& stop)
{
    sockaddr_in address = {};
    if (!ResolveHost(*rtmp, &address))
        return -1;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0)
        return -1;
    const int timeout_s = rtmp->Link.timeout;
    const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 ||
                           (errno == EINPROGRESS && AwaitConnected(fd, timeout_s * 1000, stop));
    // Looks at stop again, as a connect that succeeds at once never entered the wait. Blocking
    // mode must be back before the library reads: the receive time-out set below has no effect on
    // a non-blocking socket.
    if (!connected || stop || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    timeval timeout = {timeout_s, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    rtmp->m_sb.sb_socket = fd;
    rtmp->m_sb.sb_timedout = FALSE;
    rtmp->m_bSendCounter = TRUE;
    return fd;
}
