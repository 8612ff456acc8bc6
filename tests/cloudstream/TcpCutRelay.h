#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A TCP relay on loopback in front of a server, as a network between a client and the server
// would be: it can cut the connections it carries, and refuse new ones.
class TcpCutRelay
{
public:
    // Relays connections to 127.0.0.1:serverPort from a free loopback port.
    explicit TcpCutRelay(int serverPort);
    ~TcpCutRelay();
    TcpCutRelay(const TcpCutRelay&) = delete;
    TcpCutRelay& operator=(const TcpCutRelay&) = delete;

    int Port() const { return m_nPort; }
    // Ends every connection carried, as a lost link does: both sides see it closed.
    void CutAll();
    // New connections are closed at once while refused.
    void Refuse(bool refuse) { m_bRefuse = refuse; }
    // Every connection is cut once the server has sent that many bytes over it, as a proxy with
    // a byte limit, or a server that fails at one place of a file, does; 0: never.
    void CutEachAfter(int64_t serverBytes) { m_nCutAfter_bytes = serverBytes; }
    // Every connection from now on is cut, the bytes not passed on, as soon as the client's
    // bytes over it hold the text (a topic, a command): a server that drops the link at a request
    // of its; empty: never.
    void CutWhenClientSends(const std::string& text);
    // Connections after the first pass no more of the server's bytes once that many passed, and
    // stay open: a server that answers and then stalls; 0: never.
    void StallNewAfter(int64_t serverBytes) { m_nStallAfter_bytes = serverBytes; }
    // The server's bytes pass at most this many a second over each connection, as over a slow
    // link; 0: as fast as they come.
    void LimitServerRate(int64_t bytesPerSecond) { m_nServerRate_Bps = bytesPerSecond; }
    // While held, the server's bytes are taken from the server and kept, not passed on, as a
    // slow link keeps them on their way; released, what was kept is passed on first.
    void HoldServerBytes(bool hold) { m_bHold = hold; }
    // Waits until the server's bytes kept on some connection hold the text (an RTMP status code,
    // a message name); false after timeout_ms.
    bool WaitForHeldText(const std::string& text, int timeout_ms = 20000) const;
    // Connections accepted so far.
    int Accepted() const { return m_nAccepted; }
    // The server's bytes passed over each connection relayed so far, in the order accepted.
    std::vector<int64_t> ServerBytes() const;

private:
    void AcceptLoop();
    void Pump(int client, int server, int connection);
    // Passes on what was held for the connection; false when the client is gone.
    bool PassHeld(int client, int connection);

    int m_nServerPort = 0;
    int m_nPort = 0;
    int m_nListener = -1;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bRefuse{false};
    std::atomic<int> m_nAccepted{0};
    std::atomic<int64_t> m_nCutAfter_bytes{0};
    std::atomic<int64_t> m_nStallAfter_bytes{0};
    std::atomic<bool> m_bHold{false};
    std::atomic<int64_t> m_nServerRate_Bps{0};
    std::thread m_acceptThread;
    mutable std::mutex m_lock;
    std::vector<int> m_sockets;
    std::vector<int64_t> m_serverBytes; // by connection, under m_lock
    std::vector<std::string> m_held;    // by connection, under m_lock
    std::string m_cutAtClientText;      // under m_lock
    std::vector<std::thread> m_pumps;
};
