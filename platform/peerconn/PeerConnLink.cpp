/*
 * Runs one peer connection on its own thread. Run sends an offer through the signal callback,
 * waits for TakeAnswer to supply an address, dials it or else the server's own, introduces itself,
 * and then passes decoded frames to the data callback until the stream ends. TakeAnswer, SendText
 * and Close may come from other threads and share the socket and the answer's address under
 * m_lock. m_bClosing stops the steps between blocking calls and keeps later results from being
 * reported.
 */
#include "PeerConnLink.h"

#include "PeerConnWire.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// recv may return fewer bytes than asked for, so this loops until len is reached. An end of stream
// or an error midway gives false, and the bytes already taken are gone from the socket, so the
// connection cannot be read further.
bool ReadAll(int socket, void* buffer, size_t len)
{
    auto* out = static_cast<uint8_t*>(buffer);
    while (len > 0) {
        const ssize_t got = recv(socket, out, len, 0);
        if (got <= 0)
            return false;
        out += got;
        len -= static_cast<size_t>(got);
    }
    return true;
}

bool WriteAll(int socket, const void* buffer, size_t len)
{
    const auto* in = static_cast<const uint8_t*>(buffer);
    while (len > 0) {
        // MSG_NOSIGNAL makes a closed peer an error result instead of a SIGPIPE that would end the
        // process.
        const ssize_t sent = send(socket, in, len, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        in += sent;
        len -= static_cast<size_t>(sent);
    }
    return true;
}

} // namespace

PeerConnLink::PeerConnLink(int handle, const PeerConnServer& server, std::string session, int user,
                           const PeerConnCallbacks& callbacks, int answerWait_ms)
    : m_nHandle(handle), m_server(server), m_session(std::move(session)), m_nUser(user), m_callbacks(callbacks),
      m_nAnswerWait_ms(answerWait_ms)
{
}

PeerConnLink::~PeerConnLink()
{
    Close();
}

void PeerConnLink::Start()
{
    m_thread = std::thread([this] { Run(); });
}

void PeerConnLink::Close()
{
    // Set before m_lock is taken: Dial either sees the flag under the lock and gives up, or has
    // already stored its socket for the shutdown below.
    m_bClosing = true;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_nSocket >= 0)
            shutdown(m_nSocket, SHUT_RDWR);
    }
    m_answered.notify_all();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
    std::lock_guard<std::mutex> guard(m_lock);
    // Closed only when no reader can still use it. When Close runs in a callback the thread is
    // still joinable, so the descriptor is left for a later Close.
    if (m_nSocket >= 0 && !m_thread.joinable()) {
        close(m_nSocket);
        m_nSocket = -1;
    }
}

bool PeerConnLink::TakeAnswer(const std::string& session, const std::string& host, int port)
{
    if (session != m_session)
        return false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Host and port change under one lock, so Run does not pair an old host with a new port. A
        // port of 0 does not end its wait.
        m_answerHost = host;
        m_nAnswerPort = port;
    }
    m_answered.notify_all();
    return true;
}

// Takes a dotted IPv4 address only; a host name fails in inet_pton and gives -1.
int PeerConnLink::Dial(const char* host, int port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, host, &address.sin_addr) != 1)
        return -1;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_bClosing) {
            close(fd);
            return -1;
        }
        // Stored before connect, so that Close can shut down a connect that is still blocking.
        m_nSocket = fd;
    }
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        std::lock_guard<std::mutex> guard(m_lock);
        close(fd);
        // Closed and forgotten under one lock, so neither Close nor SendText can pick up a
        // descriptor number that is no longer ours.
        m_nSocket = -1;
        return -1;
    }
    return fd;
}

bool PeerConnLink::Hello(int socket)
{
    // The extra zero byte ends the text even when the key fills its whole field.
    char key[sizeof(m_server.key) + 1] = {};
    memcpy(key, m_server.key, sizeof(m_server.key));
    const std::string hello = "HELLO " + std::string(key) + " " + m_session + "\n";
    if (!WriteAll(socket, hello.data(), hello.size()))
        return false;
    char answer[3] = {};
    // Exactly three bytes are read, so frames sent right after the reply stay in the socket for
    // ReadLoop.
    return ReadAll(socket, answer, sizeof(answer)) && memcmp(answer, "OK\n", 3) == 0;
}

void PeerConnLink::Run()
{
    const std::string offer = "offer " + m_session;
    if (m_callbacks.signal)
        m_callbacks.signal(m_nHandle, offer.c_str());
    std::string host;
    int port = 0;
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // An answer given while the signal callback was still running is already stored, and the
        // wait then ends at once.
        m_answered.wait_for(lock, std::chrono::milliseconds(m_nAnswerWait_ms),
                            [this] { return m_bClosing || m_nAnswerPort > 0; });
        host = m_answerHost;
        port = m_nAnswerPort;
    }
    if (m_bClosing)
        return;
    int type = 0;
    // A port still at 0 means that no answer came in time, and the direct attempt is skipped.
    int fd = port > 0 ? Dial(host.c_str(), port) : -1;
    if (fd < 0 && !m_bClosing) {
        // Type 0 is the answered address and 1 the server's. The fallback covers a failed dial
        // only: if the direct peer connects but refuses the hello, the failure is reported with
        // type 0.
        type = 1;
        char serviceHost[sizeof(m_server.host) + 1] = {};
        memcpy(serviceHost, m_server.host, sizeof(m_server.host));
        fd = Dial(serviceHost, m_server.port);
    }
    if (fd < 0 || !Hello(fd)) {
        if (!m_bClosing && m_callbacks.connect)
            m_callbacks.connect(-1, m_nHandle, type, m_nUser);
        return;
    }
    // SendText refuses while this is negative, so text cannot get ahead of the hello. It is set
    // before the connect callback, which may therefore send at once.
    m_nConnectType = type;
    if (m_bClosing)
        return;
    if (m_callbacks.connect)
        m_callbacks.connect(0, m_nHandle, type, m_nUser);
    ReadLoop(fd);
    if (!m_bClosing && m_callbacks.disconnect)
        m_callbacks.disconnect(m_nHandle, 0, m_nUser);
}

bool PeerConnLink::ReadLoop(int socket)
{
    std::vector<uint8_t> payload;
    while (!m_bClosing) {
        uint8_t head[5] = {};
        if (!ReadAll(socket, head, sizeof(head)))
            return false;
        const uint32_t length = PeerConnWire::Be32(head + 1);
        // Checked before the resize, so a length read from the stream cannot ask for more memory
        // than the limit.
        if (length > PeerConnWire::kMaxPayloadBytes)
            return false;
        payload.resize(length);
        if (length > 0 && !ReadAll(socket, payload.data(), length))
            return false;
        PeerConnFrame frame = {};
        frame.handle = m_nHandle;
        // The payload has been read by now, so skipping an unknown or undecodable one leaves the
        // stream at the next head.
        if (head[0] != PeerConnWire::kFrame || !PeerConnWire::DecodeFrame(payload.data(), length, frame))
            continue;
        // The frame is local and payload is reused, so the callback must copy whatever it keeps.
        if (m_callbacks.data)
            m_callbacks.data(m_nHandle, 0, frame.kind == 1 ? PEERCONN_TYPE_AUDIO : 0, &frame, m_nUser);
    }
    return true;
}

bool PeerConnLink::SendText(const char* text)
{
    if (!text)
        return false;
    // Held over both writes, so the head and text of two callers cannot mix.
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_nSocket < 0 || m_nConnectType < 0)
        return false;
    const uint32_t length = static_cast<uint32_t>(strlen(text));
    // The type byte is followed by the length, highest byte first: 300 goes out as 0, 0, 1, 44.
    uint8_t head[5] = {static_cast<uint8_t>(PeerConnWire::kText), static_cast<uint8_t>(length >> 24),
                       static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 8),
                       static_cast<uint8_t>(length)};
    return WriteAll(m_nSocket, head, sizeof(head)) && WriteAll(m_nSocket, text, length);
}
