#pragma once

#include "RelayLog.h"
#include "RelayMedia.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class RelayConnection;
class RelayP2pService;

// The relay's two loopback ports: RTMP clients, and the control port whose one-line commands
// script the streams and read what clients sent:
//   log | clear | status <stream> <code> | stall <stream> 0|1 | drop <stream>
//   p2p mute|drop <session> | p2p hold <session> 0|1
class RelayServer
{
public:
    RelayServer(const RelayMedia& media, const std::string& p2pKey);
    ~RelayServer();

    // Ports 0: free ones. False when a port cannot be bound.
    bool Listen(int port, int controlPort, int p2pPort);
    int Port() const { return m_nPort; }
    int ControlPort() const { return m_nControlPort; }
    int P2pPort() const;
    void Stop();

private:
    void AcceptClients();
    void AcceptControl();
    std::string Command(const std::string& line);

    const RelayMedia& m_media;
    RelayLog m_log;
    std::unique_ptr<RelayP2pService> m_pP2p;
    int m_nListen = -1;
    int m_nControlListen = -1;
    int m_nPort = 0;
    int m_nControlPort = 0;
    std::atomic<bool> m_bStop{false};
    std::mutex m_lock;
    std::vector<std::unique_ptr<RelayConnection>> m_connections;
    std::thread m_acceptThread;
    std::thread m_controlThread;
};
