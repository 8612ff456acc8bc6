#include "PortForwarder.h"

#include "LoopbackSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The accept thread itself waits for this connect, so other clients queue in the listen backlog
// meanwhile.
constexpr int kTargetConnect_ms = 5000;

bool SendAll(int fd, const char* data, size_t length)
{
    size_t sent = 0;
    while (sent < length) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return, where SIGPIPE would by default end the process.
        const ssize_t n = send(fd, data + sent, length - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::unique_ptr<PortForwarder> PortForwarder::Start(const LoopbackEndpoint& target)
{
    // An early return destroys the half-built object. The destructor allows for that: descriptors
    // still at -1 are skipped and a thread that never started is not joined.
    std::unique_ptr<PortForwarder> forwarder(new PortForwarder());
    forwarder->m_target = target;
    forwarder->m_listen_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (forwarder->m_listen_fd < 0 || pipe2(forwarder->m_wake_pipe, O_CLOEXEC) != 0)
        return nullptr;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname below reads back which one it was.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (bind(forwarder->m_listen_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(forwarder->m_listen_fd, 16) != 0 ||
        getsockname(forwarder->m_listen_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return nullptr;
    forwarder->m_local_port = ntohs(address.sin_port);
    PortForwarder* raw = forwarder.get();
    // Started last, when the target, the listener and the pipe it reads are all in place.
    forwarder->m_acceptor = std::thread([raw] { raw->AcceptLoop(); });
    return forwarder;
}

// The order matters. The acceptor ends first so that no link can be added, then the shutdowns wake
// the pumps out of poll, recv or send so that they can be joined.
PortForwarder::~PortForwarder()
{
    if (m_wake_pipe[1] >= 0) {
        const char wake = 0;
        (void)!write(m_wake_pipe[1], &wake, 1);
    }
    if (m_acceptor.joinable())
        m_acceptor.join();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::unique_ptr<Link>& link : m_links) {
            shutdown(link->client_fd, SHUT_RDWR);
            shutdown(link->target_fd, SHUT_RDWR);
        }
    }
    for (const std::unique_ptr<Link>& link : m_links)
        link->thread.join();
    // Closed only after the joins: a descriptor number freed earlier could be reused elsewhere
    // while a pump still worked on it.
    for (const std::unique_ptr<Link>& link : m_links) {
        close(link->client_fd);
        close(link->target_fd);
    }
    for (int fd : {m_listen_fd, m_wake_pipe[0], m_wake_pipe[1]}) {
        if (fd >= 0)
            close(fd);
    }
}

void PortForwarder::AcceptLoop()
{
    for (;;) {
        pollfd waiters[2] = {{m_listen_fd, POLLIN, 0}, {m_wake_pipe[0], POLLIN, 0}};
        if (poll(waiters, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The stop is looked at before the listener, so it wins when a client arrives at the same
        // moment.
        if (waiters[1].revents != 0)
            return;
        const int client = accept4(m_listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        const int target = ConnectLoopbackSocket(m_target, kTargetConnect_ms);
        if (target < 0) {
            close(client);
            continue;
        }
        // Must stay ahead of the lock below, because it locks m_mutex itself and a std::mutex
        // cannot be locked twice by one thread.
        ReapFinishedLinks();
        auto link = std::make_unique<Link>();
        link->client_fd = client;
        link->target_fd = target;
        // Moving the unique_ptr into the list does not move the Link, so the pump's pointer stays
        // valid until the link is erased.
        Link* raw = link.get();
        std::lock_guard<std::mutex> lock(m_mutex);
        link->thread = std::thread([this, raw] { Pump(raw); });
        m_links.push_back(std::move(link));
    }
}

// One thread serves both directions: what arrives on side 0 goes to side 1 and the other way
// round.
void PortForwarder::Pump(Link* link)
{
    char buffer[64 * 1024];
    for (;;) {
        pollfd waiters[2] = {{link->client_fd, POLLIN, 0}, {link->target_fd, POLLIN, 0}};
        if (poll(waiters, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        bool open = true;
        for (int side = 0; side < 2 && open; ++side) {
            // Any event leads to a recv, not just POLLIN, so a hang-up or an error is noticed too:
            // recv then gives 0 or less and the link ends.
            if (waiters[side].revents == 0)
                continue;
            const ssize_t n = recv(waiters[side].fd, buffer, sizeof(buffer), 0);
            open = n > 0 && SendAll(waiters[1 - side].fd, buffer, static_cast<size_t>(n));
        }
        if (!open)
            break;
    }
    // Either end closing ends the link for both.
    shutdown(link->client_fd, SHUT_RDWR);
    shutdown(link->target_fd, SHUT_RDWR);
    // The pump's last use of the link; from here on ReapFinishedLinks may join the thread, close
    // both sockets and erase it.
    link->done = true;
}

void PortForwarder::ReapFinishedLinks()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_links.begin(); it != m_links.end();) {
        // A running link is passed over, since joining it would hold up the accept thread until
        // that connection ended.
        if (!(*it)->done) {
            ++it;
            continue;
        }
        (*it)->thread.join();
        close((*it)->client_fd);
        close((*it)->target_fd);
        it = m_links.erase(it);
    }
}
