#pragma once

#include "PortForwarder.h"
#include "SimLink.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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

    void ClearStateList();
    void AddToStateList(const std::string& device_id);
    // Asks the server for the states of the list; false when it does not answer.
    bool QueryStates(int timeout_ms, int* count);
    // The last answer for the device; false when it has none.
    bool StateOf(const std::string& device_id, int* state) const;

private:
    explicit PortServer(std::unique_ptr<SimLink> link);

    std::unique_ptr<SimLink> m_link;
    std::mutex m_mutex;
    std::map<unsigned short, std::unique_ptr<PortForwarder>> m_forwarders;
    mutable std::mutex m_state_mutex; // the list and the answers
    std::vector<std::string> m_state_list;
    std::map<std::string, int> m_states;
};
