#pragma once

#include "LoopbackEndpoint.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

// A mapped port: listens on 127.0.0.1 and relays every connection made to it to the target,
// in both directions, until either end closes or the forwarder is stopped.
class PortForwarder
{
public:
    static std::unique_ptr<PortForwarder> Start(const LoopbackEndpoint& target);
    ~PortForwarder();

    unsigned short LocalPort() const { return m_local_port; }

private:
    struct Link
    {
        int client_fd = -1;
        int target_fd = -1;
        std::thread thread;
        std::atomic<bool> done{false};
    };

    PortForwarder() = default;
    void AcceptLoop();
    void Pump(Link* link);
    void ReapFinishedLinks();

    LoopbackEndpoint m_target;
    int m_listen_fd = -1;
    int m_wake_pipe[2] = {-1, -1};
    unsigned short m_local_port = 0;
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::list<std::unique_ptr<Link>> m_links;
};
