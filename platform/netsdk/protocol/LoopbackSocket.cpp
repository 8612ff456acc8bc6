/*
 * Connects a TCP socket to a loopback endpoint within a time limit. The connect starts in
 * non-blocking mode and is waited for with poll; once it succeeds the socket goes back to blocking
 * mode and gets its options. The caller owns the descriptor it receives.
 */
#include "LoopbackSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSendTimeout_ms = 3000;

} // namespace

int ConnectLoopbackSocket(const LoopbackEndpoint& endpoint, int timeout_ms)
{
    std::string host;
    if (!ToLoopbackAddress(endpoint.host, &host) || endpoint.port < 1 || endpoint.port > 65535)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(endpoint.port));
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
        return -1;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    int result = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    if (result != 0 && errno == EINPROGRESS) {
        pollfd waiter{fd, POLLOUT, 0};
        // Becoming writable only means that the attempt has ended; SO_ERROR tells whether it
        // worked. On a time-out result keeps its failure value and the socket is closed below.
        if (poll(&waiter, 1, timeout_ms) == 1) {
            int error = 0;
            socklen_t length = sizeof(error);
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            result = error == 0 ? 0 : -1;
        }
    }
    if (result != 0) {
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    // Splits milliseconds into seconds and microseconds: 3000 gives 3 and 0.
    timeval send_timeout{kSendTimeout_ms / 1000, (kSendTimeout_ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send_timeout, sizeof(send_timeout));
    return fd;
}
