/*
 * Moves bytes between clients and one server port on loopback, and disturbs that traffic on
 * request. One thread accepts connections and gives each relayed one a pump thread, which carries
 * both directions until either side ends or a cut is due. Settings are read anew while pumps run,
 * so a change also reaches connections already open. The accept number of a connection is its
 * index in the byte counts and held bytes, which the threads share under one mutex.
 */
#include "TcpCutRelay.h"

#include "NginxRtmpServer.h"

#include <algorithm>
#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in Loopback(int port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Writes all of it; false when the other side is gone.
bool WriteAll(int fd, const char* data, ssize_t size)
{
    // send may take only part of the data, so the rest is offered again. MSG_NOSIGNAL turns a
    // write to a closed connection into an error instead of a SIGPIPE that would end the test
    // process.
    while (size > 0) {
        const ssize_t written = send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

TcpCutRelay::TcpCutRelay(int serverPort)
    : m_nServerPort(serverPort)
{
    m_nListener = ListenOnLoopback(&m_nPort);
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

TcpCutRelay::~TcpCutRelay()
{
    // The order matters: shutting down the listener wakes the blocked accept, and once that thread
    // is joined no socket or pump can be added. CutAll then wakes the pumps, and the descriptors
    // are closed only after the last pump has stopped using them.
    m_bStop = true;
    shutdown(m_nListener, SHUT_RDWR);
    m_acceptThread.join();
    close(m_nListener);
    CutAll();
    for (std::thread& pump : m_pumps)
        pump.join();
    for (int fd : m_sockets)
        close(fd);
}

void TcpCutRelay::CutAll()
{
    // Shutdown rather than close: each pump sees the end in its own recv and finishes by itself.
    std::lock_guard<std::mutex> guard(m_lock);
    for (int fd : m_sockets)
        shutdown(fd, SHUT_RDWR);
}

void TcpCutRelay::CutWhenClientSends(const std::string& text)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_cutAtClientText = text;
}

std::vector<int64_t> TcpCutRelay::ServerBytes() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_serverBytes;
}

bool TcpCutRelay::WaitForHeldText(const std::string& text, int timeout_ms) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        {
            // Locked for one look at a time, so that pumps can add held bytes between looks.
            std::lock_guard<std::mutex> guard(m_lock);
            for (const std::string& held : m_held)
                if (held.find(text) != std::string::npos)
                    return true;
        }
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void TcpCutRelay::AcceptLoop()
{
    while (!m_bStop) {
        const int client = accept(m_nListener, nullptr, nullptr);
        if (client < 0)
            return;
        // Counted before the refusal check, so refused connections use up a number too and show as
        // 0 bytes once a later one is relayed.
        const int connection = m_nAccepted++;
        const int server = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(m_nServerPort);
        if (m_bRefuse || connect(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            close(server);
            close(client);
            continue;
        }
        std::lock_guard<std::mutex> guard(m_lock);
        // The entries must exist before the pump starts, as it indexes them by its connection
        // number.
        m_serverBytes.resize(static_cast<size_t>(connection) + 1, 0);
        m_held.resize(static_cast<size_t>(connection) + 1);
        m_sockets.push_back(client);
        m_sockets.push_back(server);
        m_pumps.emplace_back([this, client, server, connection] { Pump(client, server, connection); });
    }
}

bool TcpCutRelay::PassHeld(int client, int connection)
{
    std::string held;
    {
        // Taken out under the lock but sent outside it, so a slow client does not block the other
        // connections.
        std::lock_guard<std::mutex> guard(m_lock);
        held.swap(m_held[static_cast<size_t>(connection)]);
    }
    return WriteAll(client, held.data(), static_cast<ssize_t>(held.size()));
}

void TcpCutRelay::Pump(int client, int server, int connection)
{
    char buffer[65536];
    pollfd both[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    int64_t fromServer_bytes = 0;
    std::string fromClient; // the client's latest bytes, as long as the text looked for
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        // The timeout lets a quiet connection notice within about 200 ms that holding ended or the
        // relay is stopping.
        if (poll(both, 2, 200) < 0)
            break;
        bool done = !m_bHold && !PassHeld(client, connection);
        for (int side = 0; side < 2 && !done; ++side) {
            if (!(both[side].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            // A slow link takes a tenth of a second's bytes at a time, when their time has come.
            const int64_t rate_Bps = both[side].fd == server ? m_nServerRate_Bps.load() : 0;
            size_t wanted = sizeof(buffer);
            if (rate_Bps > 0) {
                // At 50000 bytes a second a read takes up to 5000 bytes, and after 100000 passed
                // the next waits until 2 s after the start.
                wanted = static_cast<size_t>(std::clamp<int64_t>(rate_Bps / 10, 1, sizeof(buffer)));
                std::this_thread::sleep_until(started + std::chrono::microseconds(fromServer_bytes * 1000000 / rate_Bps));
            }
            const ssize_t got = recv(both[side].fd, buffer, wanted, 0);
            if (got <= 0) {
                done = true;
                break;
            }
            ssize_t passed = got;
            if (both[side].fd == client) {
                std::string cutAt;
                {
                    std::lock_guard<std::mutex> guard(m_lock);
                    cutAt = m_cutAtClientText;
                }
                fromClient.append(buffer, static_cast<size_t>(got));
                if (!cutAt.empty() && fromClient.find(cutAt) != std::string::npos) {
                    done = true;
                    break;
                }
                // Keeps a tail as long as the text, so that "play" arriving as "pl" and "ay" is
                // still found. With no text set, nothing is kept.
                fromClient.erase(0, fromClient.size() - std::min(fromClient.size(), cutAt.size()));
            }
            if (both[side].fd == server) {
                // The server's bytes, up to a limit set for this connection.
                const int64_t cutAfter = m_nCutAfter_bytes;
                const int64_t stallAfter = connection > 0 ? m_nStallAfter_bytes.load() : 0;
                // The smaller limit that is set wins. With a cut at 1000 and a stall at 600, later
                // connections stall at 600 and never reach the cut; the first has no stall and is
                // cut at 1000.
                const int64_t limit =
                    cutAfter > 0 && (stallAfter <= 0 || cutAfter < stallAfter) ? cutAfter : stallAfter;
                if (limit > 0)
                    passed =
                        static_cast<ssize_t>(std::max<int64_t>(0, std::min<int64_t>(got, limit - fromServer_bytes)));
                fromServer_bytes += passed;
                std::lock_guard<std::mutex> guard(m_lock);
                m_serverBytes[static_cast<size_t>(connection)] = fromServer_bytes;
                // With 900 passed and 300 read, 100 more count and the cut is due; unless held,
                // those 100 are still written below before the loop ends.
                if (limit > 0 && limit == cutAfter && fromServer_bytes >= cutAfter)
                    done = true;
                if (m_bHold) {
                    m_held[static_cast<size_t>(connection)].append(buffer, static_cast<size_t>(passed));
                    continue;
                }
            }
            if (passed > 0 && !WriteAll(both[1 - side].fd, buffer, passed))
                done = true;
        }
        if (done || m_bStop)
            break;
    }
    // Both sides learn of the end; the descriptors stay open until the relay goes, so that a cut
    // never reaches a descriptor number reused meanwhile.
    shutdown(client, SHUT_RDWR);
    shutdown(server, SHUT_RDWR);
}
