/*
 * Serves simulated device links over loopback TCP. The accept thread gives each client a Link and
 * a thread running Serve, which checks the hello and then reads texts into the log, while a second
 * thread per link sends frames from RelayMedia. Mute, Hold and Drop act on links by session name
 * from the caller's thread, through flags and socket shutdowns. The lock guards the link list and
 * the muted names; the media and the log are borrowed and must outlive the service.
 */
#include "RelayP2pService.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A send may take just part of the data, so it repeats until the rest is gone. MSG_NOSIGNAL turns
// a closed peer into a false result instead of a SIGPIPE that would end the process.
bool WriteAll(int socket, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t sent = send(socket, bytes, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

// False also when the peer closes midway, so a partly filled buffer must not be used.
bool ReadAll(int socket, void* data, size_t size)
{
    auto* bytes = static_cast<uint8_t*>(data);
    while (size > 0) {
        const ssize_t got = recv(socket, bytes, size, 0);
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

void Put32(RelayBytes& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// One frame message: 'F', the length, the frame header and the bytes.
RelayBytes FrameMessage(int kind, int frameType, int codec, int bits, int rate, int channels, uint64_t time_ms,
                        const RelayBytes& data)
{
    RelayBytes message = {'F'};
    // The length covers six four-byte fields, the eight-byte time and the data, but not the 'F' or
    // itself. An A-law block of 320 bytes gives 352, and 357 bytes on the wire.
    Put32(message, static_cast<uint32_t>(32 + data.size()));
    for (int value : {kind, frameType, codec, bits, rate, channels})
        Put32(message, static_cast<uint32_t>(value));
    Put32(message, static_cast<uint32_t>(time_ms >> 32));
    Put32(message, static_cast<uint32_t>(time_ms));
    message.insert(message.end(), data.begin(), data.end());
    return message;
}

} // namespace

RelayP2pService::RelayP2pService(const RelayMedia& media, RelayLog& log, std::string key)
    : m_media(media), m_log(log), m_key(std::move(key))
{
}

RelayP2pService::~RelayP2pService()
{
    Stop();
}

bool RelayP2pService::Listen(int port)
{
    m_nListen = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(m_nListen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(m_nListen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(m_nListen, 16) != 0)
        return false;
    // With port 0 the system picks a free port, which is read back here for Port().
    socklen_t len = sizeof(address);
    getsockname(m_nListen, reinterpret_cast<sockaddr*>(&address), &len);
    m_nPort = ntohs(address.sin_port);
    m_acceptThread = std::thread([this] { Accept(); });
    return true;
}

// A second call finds nothing left to do, so the destructor may follow an explicit Stop.
void RelayP2pService::Stop()
{
    m_bStop = true;
    if (m_nListen >= 0)
        shutdown(m_nListen, SHUT_RDWR);
    // Joined before the links are walked, so no new link can be added behind the loop.
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& link : m_links) {
        shutdown(link->socket, SHUT_RDWR);
        link->thread.join();
        close(link->socket);
    }
    m_links.clear();
    if (m_nListen >= 0)
        close(m_nListen);
    m_nListen = -1;
}

void RelayP2pService::Accept()
{
    while (!m_bStop) {
        const int client = accept(m_nListen, nullptr, nullptr);
        if (client < 0)
            break;
        auto link = std::make_unique<Link>();
        link->socket = client;
        // The Link sits on the heap, so its address holds when the vector grows. It stays in the
        // list until Stop, even when finished.
        Link* raw = link.get();
        std::lock_guard<std::mutex> guard(m_lock);
        link->thread = std::thread([this, raw] { Serve(raw); });
        m_links.push_back(std::move(link));
    }
}

void RelayP2pService::Serve(Link* link)
{
    std::string hello;
    char c = 0;
    // Reads byte by byte so as not to swallow anything after the newline; 512 characters bound a
    // hello without one.
    while (hello.size() < 512 && recv(link->socket, &c, 1, 0) == 1 && c != '\n')
        hello += c;
    std::istringstream words(hello);
    std::string word;
    std::string key;
    words >> word >> key >> link->session;
    bool muted = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        muted = m_muted.count(link->session) > 0;
    }
    // Checked before muting, so a wrong key gets "NO" even for a muted session.
    if (word != "HELLO" || key != m_key || link->session.empty()) {
        WriteAll(link->socket, "NO\n", 3);
        link->finished = true;
        return;
    }
    if (muted) {
        // Answers nothing: the link stays open until the client gives up.
        while (recv(link->socket, &c, 1, 0) == 1) {
        }
        link->finished = true;
        return;
    }
    if (!WriteAll(link->socket, "OK\n", 3)) {
        link->finished = true;
        return;
    }
    // Started after "OK" has gone out, so the answer comes first. From here on just this thread
    // writes, and messages cannot mix.
    std::thread frames([this, link] { SendFrames(link); });
    // Texts for the device.
    for (;;) {
        uint8_t head[5] = {};
        if (!ReadAll(link->socket, head, sizeof(head)))
            break;
        const uint32_t length = uint32_t(head[1]) << 24 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 8 | head[4];
        // A longer text ends the link instead of being skipped.
        if (length > 4096)
            break;
        RelayBytes text(length);
        if (length > 0 && !ReadAll(link->socket, text.data(), length))
            break;
        // Other message types have been read in full by now and are dropped, which keeps the
        // stream aligned on the next head.
        if (head[0] == 'T')
            m_log.Add(link->session, "text", 0, text.data(), text.size());
    }
    // The flag ends the frame loop and the shutdown wakes a blocked send, so the join can return.
    link->finished = true;
    shutdown(link->socket, SHUT_RDWR);
    frames.join();
}

void RelayP2pService::SendFrames(Link* link)
{
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; !link->finished && !m_bStop; ++frame) {
        // Counting from the start time keeps small delays from adding up; after a slow send the
        // late frames follow at once.
        std::this_thread::sleep_until(start + std::chrono::milliseconds(frame * 40));
        // The frame number runs on while held, so the time jumps on release: held for frames 10 to
        // 34, the next is 35 at 1400 ms.
        if (link->held)
            continue;
        bool key = false;
        const RelayBytes video = m_media.AnnexBFrame(false, frame, &key);
        const uint64_t time_ms = static_cast<uint64_t>(frame) * 40;
        const RelayBytes videoMessage = FrameMessage(0, key ? 0 : 1, 0, 0, 0, 0, time_ms, video);
        const RelayBytes audioMessage = FrameMessage(1, 0, 1, 16, 8000, 1, time_ms, m_media.AlawBlock());
        if (!WriteAll(link->socket, videoMessage.data(), videoMessage.size()) ||
            !WriteAll(link->socket, audioMessage.data(), audioMessage.size()))
            break;
    }
}

// Affects later hellos; links already past that check go on.
int RelayP2pService::Mute(const std::string& session)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_muted.insert(session);
    return 1;
}

int RelayP2pService::Hold(const std::string& session, bool hold)
{
    int links = 0;
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& link : m_links)
        if (!link->finished && link->session == session) {
            link->held = hold;
            ++links;
        }
    return links;
}

int RelayP2pService::Drop(const std::string& session)
{
    int links = 0;
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& link : m_links)
        if (!link->finished && link->session == session) {
            // Serve's read then fails and it cleans up itself. The socket is closed in Stop, after
            // the join.
            shutdown(link->socket, SHUT_RDWR);
            ++links;
        }
    return links;
}
