/*
 * Runs the relay's RTMP port and its control port on two accept threads and owns the P2P service
 * with its own port. RTMP clients become RelayConnection objects in a shared list; control clients
 * send one line, which Command turns into an action on the matching connections, the log or the
 * P2P service. The lock guards the connection list, used by both threads. Listen starts the
 * threads once the three ports are bound, and Stop ends them before it drops the connections.
 */
#include "RelayServer.h"

#include "RelayConnection.h"
#include "RelayP2pService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Returns the listening socket, or -1 with bound left untouched. Port 0 asks for a free port, so
// the real number is read back.
int ListenOnLoopback(int port, int* bound)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return -1;
    }
    socklen_t len = sizeof(address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &len);
    *bound = ntohs(address.sin_port);
    return fd;
}

} // namespace

// The P2P service keeps a reference to m_log, which is declared before it and so is built earlier
// and destroyed later.
RelayServer::RelayServer(const RelayMedia& media, const std::string& p2pKey)
    : m_media(media), m_pP2p(std::make_unique<RelayP2pService>(media, m_log, p2pKey))
{
}

int RelayServer::P2pPort() const
{
    return m_pP2p->Port();
}

RelayServer::~RelayServer()
{
    Stop();
}

bool RelayServer::Listen(int port, int controlPort, int p2pPort)
{
    m_nListen = ListenOnLoopback(port, &m_nPort);
    m_nControlListen = ListenOnLoopback(controlPort, &m_nControlPort);
    // The P2P port is tried last, when the other two are bound.
    if (m_nListen < 0 || m_nControlListen < 0 || !m_pP2p->Listen(p2pPort))
        return false;
    m_acceptThread = std::thread([this] { AcceptClients(); });
    m_controlThread = std::thread([this] { AcceptControl(); });
    return true;
}

void RelayServer::Stop()
{
    // The flag is set before the shutdowns, which wake the blocked accepts so that both loops end.
    m_bStop = true;
    if (m_nListen >= 0)
        shutdown(m_nListen, SHUT_RDWR);
    if (m_nControlListen >= 0)
        shutdown(m_nControlListen, SHUT_RDWR);
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    if (m_controlThread.joinable())
        m_controlThread.join();
    m_pP2p->Stop();
    std::lock_guard<std::mutex> guard(m_lock);
    // Both accept threads have ended by now, so none can add a connection or run a command on one.
    m_connections.clear();
}

void RelayServer::AcceptClients()
{
    while (!m_bStop) {
        const int client = accept(m_nListen, nullptr, nullptr);
        if (client < 0)
            break;
        auto connection = std::make_unique<RelayConnection>(client, m_media, m_log);
        connection->Start();
        // Ended connections are swept out when a new client arrives; until then they stay listed,
        // which is why Command checks Finished().
        std::lock_guard<std::mutex> guard(m_lock);
        // Connections that ended make room.
        for (auto it = m_connections.begin(); it != m_connections.end();)
            it = (*it)->Finished() ? m_connections.erase(it) : it + 1;
        m_connections.push_back(std::move(connection));
    }
}

void RelayServer::AcceptControl()
{
    while (!m_bStop) {
        const int client = accept(m_nControlListen, nullptr, nullptr);
        if (client < 0)
            break;
        std::string line;
        char c = 0;
        while (recv(client, &c, 1, 0) == 1 && c != '\n')
            line += c;
        // Commands run one at a time on this thread, so a script that waits for the answer knows
        // its command was carried out before the next.
        const std::string answer = Command(line) + "\n";
        send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
        close(client);
    }
}

std::string RelayServer::Command(const std::string& line)
{
    std::istringstream words(line);
    std::string command;
    std::string stream;
    std::string argument;
    words >> command >> stream >> argument;
    if (command == "log")
        return m_log.Text();
    if (command == "clear") {
        m_log.Clear();
        return "OK";
    }
    if (command == "p2p") {
        // p2p <verb> <session> [0|1]
        std::string flag;
        words >> flag;
        // The words shift by one here: in "p2p hold cam1 1", stream is "hold", argument is "cam1"
        // and flag is "1".
        const std::string& session = argument;
        int links = -1;
        if (stream == "mute")
            links = m_pP2p->Mute(session);
        else if (stream == "hold")
            links = m_pP2p->Hold(session, flag == "1");
        else if (stream == "drop")
            links = m_pP2p->Drop(session);
        // An unmatched session gives "OK 0" for hold and drop, not an error as for streams below.
        return links < 0 ? "ERR unknown command" : "OK " + std::to_string(links);
    }
    int matched = 0;
    // Held across the calls so that AcceptClients cannot erase a connection in use.
    std::lock_guard<std::mutex> guard(m_lock);
    for (const auto& connection : m_connections) {
        if (connection->Finished() || connection->Stream() != stream)
            continue;
        ++matched;
        if (command == "status")
            connection->SendStatus(argument.c_str());
        else if (command == "stall")
            connection->Stall(argument == "1");
        else if (command == "drop")
            connection->Drop();
        else
            return "ERR unknown command";
    }
    // The verb is checked on a matching connection, so an unknown command for an unknown stream
    // also answers "ERR no such stream".
    return matched > 0 ? "OK " + std::to_string(matched) : "ERR no such stream";
}
