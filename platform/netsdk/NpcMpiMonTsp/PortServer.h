#pragma once

#include "PortForwarder.h"
#include "SimLink.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

// One logged-in connection to the port server, with the ports mapped through it.
class PortServer
{
public:
    // Null when the server cannot be reached or refuses the login.
    static std::unique_ptr<PortServer> Connect(const LoopbackEndpoint& endpoint, const std::string& user,
                                               const std::string& password);
    ~PortServer();

    bool IsConnected() const { return m_link->IsOpen(); }
    // 0 with the local port, or the server's positive error code.
    int Map(const std::string& device_id, int timeout_ms, unsigned short* local_port);
    void Unmap(unsigned short local_port);

private:
    explicit PortServer(std::unique_ptr<SimLink> link);

    std::unique_ptr<SimLink> m_link;
    std::mutex m_mutex;
    std::map<unsigned short, std::unique_ptr<PortForwarder>> m_forwarders;
};
