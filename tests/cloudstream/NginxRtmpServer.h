#pragma once

#include <string>
#include <sys/types.h>

// nginx with the RTMP module, started by one test from a generated config on a free loopback
// port (never the system service). Application "live" relays what a publisher sends and drops
// its players when the publisher goes; application "vod" plays the FLV files of VodFolder().
class NginxRtmpServer
{
public:
    NginxRtmpServer() = default;
    NginxRtmpServer(const NginxRtmpServer&) = delete;
    NginxRtmpServer& operator=(const NginxRtmpServer&) = delete;
    ~NginxRtmpServer();

    // False with ErrorText() when nginx or its RTMP module is missing or does not listen.
    bool Start();
    void Stop();

    std::string Url(const std::string& app, const std::string& stream) const;
    const std::string& VodFolder() const { return m_vodFolder; }
    const std::string& ErrorText() const { return m_error; }

private:
    pid_t m_pid = -1;
    int m_nPort = 0;
    std::string m_folder;
    std::string m_vodFolder;
    std::string m_error;
};

// A free TCP port on 127.0.0.1 at the time of the call.
int FreeLoopbackPort();
// Waits until something accepts connections on the port; false after timeout_ms.
bool WaitForListener(int port, int timeout_ms);
