/*
 * Serves the files of one folder over HTTP on the loopback address and spoils chosen answers by
 * rules kept per file name. The accept thread gives each connection a thread of its own, which
 * reads one request, picks the rule, sends one answer and closes. m_lock guards the rules, the
 * request counts and the list of threads, since the test calls in while these threads run. The
 * destructor ends accepting first and then joins the connections.
 */
#include "FaultyHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// A client that neither sends its request nor reads the answer holds its connection's thread,
// which the server's end joins, no longer than this.
constexpr timeval kSocketWait{10, 0};

// send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that has gone
// into an error return; otherwise SIGPIPE would end the test.
bool SendAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

} // namespace

FaultyHttpServer::FaultyHttpServer(std::string folder)
    : m_folder(std::move(folder))
{
    m_nListener = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks a free one and getsockname reads it back for Url.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_nListener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(m_nListener, 16);
    socklen_t len = sizeof(address);
    getsockname(m_nListener, reinterpret_cast<sockaddr*>(&address), &len);
    m_nPort = ntohs(address.sin_port);
    // Started last, as the loop uses the listening socket at once.
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

FaultyHttpServer::~FaultyHttpServer()
{
    // The flag is set before the shutdown that wakes accept, and it also ends stalled and slow
    // answers. Once the accept thread is joined nobody adds to m_connections, so it is walked
    // without the lock. Holding m_lock here could deadlock, as Serve takes it.
    m_bStop = true;
    shutdown(m_nListener, SHUT_RDWR);
    m_acceptThread.join();
    close(m_nListener);
    for (std::thread& connection : m_connections)
        connection.join();
}

std::string FaultyHttpServer::Url(const std::string& name) const
{
    return "http://127.0.0.1:" + std::to_string(m_nPort) + "/" + name;
}

void FaultyHttpServer::SetFault(const std::string& name, Fault fault, int times, int bytesPerSecond, size_t cutAt_bytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Replaces the name's earlier rule but not its request count. After two requests, a rule with
    // times 3 hits just one more; a negative times has no end.
    m_rules[name] = Rule{fault, times, bytesPerSecond, cutAt_bytes};
}

void FaultyHttpServer::SetRedirect(const std::string& name, const std::string& location, int times)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_rules[name] = Rule{Fault::Redirect, times, 0, 0, location};
}

int FaultyHttpServer::Requests(const std::string& name) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_requests.find(name);
    return found == m_requests.end() ? 0 : found->second;
}

int FaultyHttpServer::Connections() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Counts connections accepted so far, finished ones too, because threads stay in the list
    // until the destructor.
    return static_cast<int>(m_connections.size());
}

void FaultyHttpServer::AcceptLoop()
{
    while (!m_bStop) {
        const int client = accept(m_nListener, nullptr, nullptr);
        if (client < 0)
            return;
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &kSocketWait, sizeof(kSocketWait));
        setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &kSocketWait, sizeof(kSocketWait));
        // Taken after accept, so waiting for a client does not block the test's calls.
        std::lock_guard<std::mutex> guard(m_lock);
        m_connections.emplace_back([this, client] { Serve(client); });
    }
}

void FaultyHttpServer::Serve(int client)
{
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = recv(client, buffer, sizeof(buffer), 0);
        if (got <= 0)
            break;
        request.append(buffer, static_cast<size_t>(got));
    }
    // A client that went before asking (a transfer ended at once) is no request.
    if (request.find("\r\n\r\n") == std::string::npos) {
        close(client);
        return;
    }
    // Skips the space and the slash. In "GET /a.ts HTTP/1.1" the first space is at 3, start is 5
    // and the next space is at 9, which gives "a.ts".
    const size_t start = request.find(' ') + 2;
    const std::string name = request.substr(start, request.find(' ', start) - start);
    Rule rule;
    {
        // The rule is copied so that the answer, which may take long, is sent without the lock.
        std::lock_guard<std::mutex> guard(m_lock);
        const int seen = m_requests[name]++;
        const auto found = m_rules.find(name);
        if (found != m_rules.end() && (found->second.times < 0 || seen < found->second.times))
            rule = found->second;
    }
    // Answered before the file is opened, so a redirected name needs no file.
    if (rule.fault == Fault::Redirect) {
        const std::string answer =
            "HTTP/1.1 302 Found\r\nLocation: " + rule.location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        SendAll(client, answer.data(), answer.size());
        close(client);
        return;
    }
    std::ifstream file(m_folder + "/" + name, std::ios::binary);
    if (!file || rule.fault == Fault::NotFound) {
        const std::string answer = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        SendAll(client, answer.data(), answer.size());
        close(client);
        return;
    }
    const std::string body((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Chunked answers carry no Content-Length. CutWithoutLength has neither, so the client can
    // take the close for the end of the body, while CutWithLength announces the full size and
    // sends less.
    const bool chunked = rule.fault == Fault::Chunked || rule.fault == Fault::CutChunked;
    std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
    if (chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else if (rule.fault != Fault::CutWithoutLength)
        head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    head += "\r\n";
    SendAll(client, head.data(), head.size());
    if (chunked) {
        const size_t end = rule.fault == Fault::Chunked ? body.size()
                           : rule.cutAt_bytes > 0       ? std::min(body.size(), rule.cutAt_bytes)
                                                        : body.size() / 2 + 77;
        constexpr size_t kChunk_bytes = 4096;
        bool sent = true;
        for (size_t at = 0; at < end && sent; at += kChunk_bytes) {
            const size_t size = std::min(kChunk_bytes, end - at);
            char size_line[32] = {};
            snprintf(size_line, sizeof size_line, "%zx\r\n", size);
            sent = SendAll(client, size_line, strlen(size_line)) && SendAll(client, body.data() + at, size) &&
                   SendAll(client, "\r\n", 2);
        }
        // The zero chunk marks a complete body; a cut answer lacks it, which lets the client
        // notice.
        if (sent && rule.fault == Fault::Chunked)
            SendAll(client, "0\r\n\r\n", 5);
    } else if (rule.fault == Fault::CutWithoutLength || rule.fault == Fault::CutWithLength) {
        // By default not a whole number of transport-stream packets.
        const size_t cut = rule.cutAt_bytes > 0 ? rule.cutAt_bytes : body.size() / 2 + 77;
        SendAll(client, body.data(), std::min(body.size(), cut));
    } else if (rule.fault == Fault::Stall) {
        // Silent until the client gives up or the server stops.
        for (;;) {
            pollfd gone = {client, POLLIN, 0};
            // The header has gone out, but no body follows. Waking every 50 ms lets the thread see
            // m_bStop, and a recv of 0 or less shows that the client has left.
            const int ready = poll(&gone, 1, 50);
            if (m_bStop || ready < 0 || (ready > 0 && recv(client, buffer, sizeof(buffer), 0) <= 0))
                break;
        }
    } else if (rule.fault == Fault::Slow && rule.bytesPerSecond > 0) {
        // A tenth of the rate goes out every 100 ms: 50000 bytes per second makes steps of 5000.
        // The minimum of 1 keeps the loop moving for rates below 10.
        const size_t step = static_cast<size_t>(std::max(1, rule.bytesPerSecond / 10));
        for (size_t at = 0; at < body.size() && !m_bStop; at += step) {
            if (!SendAll(client, body.data() + at, std::min(step, body.size() - at)))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    } else {
        // A Slow rule without a positive rate also ends here and sends the body at full speed.
        SendAll(client, body.data(), body.size());
    }
    shutdown(client, SHUT_RDWR);
    close(client);
}
