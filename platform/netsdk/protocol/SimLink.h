#pragma once

#include "LoopbackEndpoint.h"
#include "SimMessage.h"

#include <functional>
#include <memory>
#include <string>

// The client end of one connection to the simulator, for the stand-in libraries: blocking
// requests with answers matched by sequence number, events handed to a handler on the link's
// own reader thread, an optional keep-alive that notices a peer that stopped answering.
class SimLink
{
public:
    using EventHandler = std::function<void(const SimMessage&)>;
    using LostHandler = std::function<void()>;

    struct Options
    {
        int connect_timeout_ms = 5000;
        int keepalive_ms = 0; // 0: no keep-alive pings
        // A peer that sends nothing for this long after a keep-alive ping counts as lost; 0, or
        // no keep-alive, and silence never counts as loss.
        int link_timeout_ms = 0;
    };

    // Connects and reads the server's greeting; null when the endpoint cannot be reached in time.
    static std::unique_ptr<SimLink> Open(const LoopbackEndpoint& endpoint, const Options& options);
    ~SimLink();

    SimLink(const SimLink&) = delete;
    SimLink& operator=(const SimLink&) = delete;

    const std::string& Nonce() const;
    const LoopbackEndpoint& Endpoint() const;

    // Handlers run on the reader thread; events that arrive before they are set are dropped.
    // The lost handler runs at most once, and never after Close.
    void SetHandlers(EventHandler on_event, LostHandler on_lost);

    // Sends a request and waits for its answer; false when the link failed or the wait ran out.
    bool Request(uint16_t command, const std::string& body, SimMessage* answer, int timeout_ms);
    bool SendEvent(uint16_t command, const std::string& body);
    bool IsOpen() const;
    // Ends the link. From another thread it waits for the reader; from a handler it does not.
    void Close();

    struct State;

private:
    explicit SimLink(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};
