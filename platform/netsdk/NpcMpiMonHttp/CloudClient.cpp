/*
 * Talks to the cloud with one signed HTTP exchange per connection. Login first fetches a nonce,
 * then sends a digest made from it, so the password itself is not sent; the session it gets back
 * is kept for Logout. m_mutex guards only the endpoint and the session and is not held during
 * network calls. The identity needs no lock, as it does not change after construction.
 */
#include "CloudClient.h"

#include "LoopbackSocket.h"
#include "SimCredentials.h"
#include "SimHttp.h"

#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kMaxAnswer_bytes = 4 * 1024 * 1024;

// Sends the request and reads until the server closes; false on time-out or failure.
bool Exchange(const LoopbackEndpoint& endpoint, const std::string& request, std::string* response)
{
    const int fd = ConnectLoopbackSocket(endpoint, CloudClient::kWait_ms);
    if (fd < 0)
        return false;
    // MSG_NOSIGNAL turns a connection closed by the server into an error instead of a SIGPIPE that
    // could end the process. A partial send counts as a failure.
    bool ok = send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
    // One deadline covers the whole answer, so a server that trickles bytes cannot extend it:
    // after 3000 ms of reading, the next poll waits at most 2000 ms.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(CloudClient::kWait_ms);
    char buffer[16 * 1024];
    while (ok) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd waiter{fd, POLLIN, 0};
        if (left <= 0 || poll(&waiter, 1, static_cast<int>(left)) != 1) {
            ok = false;
            break;
        }
        const ssize_t received = recv(fd, buffer, sizeof(buffer), 0);
        // The server's close marks the end of the answer, so this is the only way out of the loop
        // that leaves ok true.
        if (received == 0)
            break;
        if (received < 0 || response->size() + static_cast<size_t>(received) > kMaxAnswer_bytes) {
            ok = false;
            break;
        }
        response->append(buffer, static_cast<size_t>(received));
    }
    close(fd);
    return ok;
}

} // namespace

CloudClient::CloudClient(const LoopbackEndpoint& endpoint, Identity identity)
    : m_identity(std::move(identity))
    , m_endpoint(endpoint)
{
}

void CloudClient::Reset(const LoopbackEndpoint& endpoint)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_endpoint = endpoint;
}

LoopbackEndpoint CloudClient::Endpoint() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_endpoint;
}

std::string CloudClient::Session() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_session;
}

int CloudClient::Post(const std::string& path, const SimFields& fields, SimFields* answer)
{
    // Works on a copy, so a Reset during the exchange affects only later requests.
    const LoopbackEndpoint endpoint = Endpoint();
    SimHttpRequest request;
    request.method = "POST";
    request.path = path;
    request.body = fields.Format();
    request.headers["X-Ny-Client"] = m_identity.client_id;
    request.headers["X-Ny-Client-Version"] = m_identity.version;
    // The signature covers method, path and body, so all three must be final by now.
    request.headers["X-Ny-Signature"] = SimCloudSignature(m_identity.client_key, request.method, path, request.body);
    std::string bytes;
    SimHttpResponse response;
    if (!Exchange(endpoint, FormatSimHttpRequest(request, endpoint.host), &bytes) ||
        !ParseSimHttpResponse(bytes, &response))
        return 0;
    *answer = SimFields::Parse(response.body);
    return response.status;
}

int CloudClient::Login(const std::string& account, const std::string& password)
{
    SimFields challenge;
    const int status = Post("/nonce", SimFields(), &challenge);
    if (status != 200)
        return status;
    const std::string nonce = challenge.Text("nonce");
    SimFields answer;
    const int login = Post(
        "/login",
        SimFields().Set("account", account).Set("nonce", nonce).Set("digest", SimLoginDigest(nonce, account, password)),
        &answer);
    // Only status 200 replaces the session; any other leaves the stored one as it was.
    if (login == 200) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_session = answer.Text("session");
    }
    return login;
}

void CloudClient::Logout()
{
    // Takes a copy instead of holding the lock, because Post locks the same non-recursive mutex
    // through Endpoint.
    const std::string session = Session();
    if (session.empty())
        return;
    SimFields answer;
    Post("/logout", SimFields().Set("session", session), &answer);
    // The session is forgotten whatever the cloud answered, even when it could not be reached.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_session.clear();
}
