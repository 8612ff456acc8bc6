#pragma once

#include "ChildProcess.h"

#include <string>
#include <vector>

// A CorvRelaySim started by one test on free loopback ports; it ends when this object closes its
// standard input.
class RelaySimProcess
{
public:
    RelaySimProcess() = default;
    RelaySimProcess(const RelaySimProcess&) = delete;
    RelaySimProcess& operator=(const RelaySimProcess&) = delete;
    ~RelaySimProcess();

    bool Start();
    // Ends the simulator (killed when it has not ended ChildProcess::kStopWait_ms after its input
    // closed); false when it did not end with status 0: it crashed, hung, or a sanitizer it was
    // built with reported a fault.
    bool Stop();
    std::string Url(const std::string& stream) const;
    int P2pPort() const { return m_nP2pPort; }
    // One control command; the answer line.
    std::string Control(const std::string& command) const;

    struct Message
    {
        std::string stream;
        std::string kind;
        unsigned timestamp = 0;
        std::vector<unsigned char> bytes;
    };
    // What clients sent on the stream, of the kind ("audio", "invoke", "pause", "resume"), or
    // over P2P links of a session ("text").
    std::vector<Message> Log(const std::string& stream, const std::string& kind) const;
    // Waits until at least count such messages were logged.
    bool WaitForLog(const std::string& stream, const std::string& kind, size_t count, int timeout_ms = 20000) const;

private:
    ChildProcess m_process;
    int m_stdin = -1;
    int m_nPort = 0;
    int m_nControlPort = 0;
    int m_nP2pPort = 0;
};
