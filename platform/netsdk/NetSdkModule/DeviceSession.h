#pragma once

#include "SimFields.h"
#include "SimLink.h"

#include <atomic>
#include <memory>
#include <string>

// One login to a simulated device: the login connection with its keep-alive, the session
// token that stream and talk connections present, and the relay of its alarm messages.
class DeviceSession
{
public:
    struct Credentials
    {
        std::string user;
        std::string password;
    };

    // Logs in at the endpoint. On failure: null, with the connection flag and last error set.
    static std::shared_ptr<DeviceSession> Login(const LoopbackEndpoint& endpoint, const Credentials& credentials,
                                                int wait_ms, unsigned char* device_info, int* connect_flag);
    ~DeviceSession();

    int Handle() const { return m_handle; }
    const LoopbackEndpoint& Endpoint() const { return m_link->Endpoint(); }
    const std::string& Token() const { return m_token; }
    bool IsAlive() const { return m_link->IsOpen(); }

    // A request on the login connection; true when the device answered OK.
    bool Request(uint16_t command, const SimFields& fields);
    // The same with the answer's fields, waiting up to wait_ms (the library wait when not
    // positive). On failure the last error says why.
    bool Ask(uint16_t command, const SimFields& fields, SimFields* answer, int wait_ms);
    // Opens a stream or talk connection of this login: connects, installs the event handler,
    // and asks with `command` (the session token is added). Null with the device's answer or a
    // NETSDK_ERR_ value in `error` on failure.
    std::unique_ptr<SimLink> OpenCompanion(uint16_t command, SimFields fields, SimLink::EventHandler on_event,
                                           int* error);
    // Says goodbye to the device and closes the connection.
    void Logout();

private:
    DeviceSession(int handle, std::unique_ptr<SimLink> link);
    void OnEvent(const SimMessage& message);
    void OnLost();

    int m_handle = 0;
    std::unique_ptr<SimLink> m_link;
    std::string m_token;
    std::atomic<bool> m_logged_out{false};
};
