#pragma once

#include "ChildProcess.h"

#include <string>

// nginx with the RTMP module, started by one test from a generated config on a free loopback
// port (never the system service). Application "live" relays what a publisher sends and drops
// its players when the publisher goes; "livewaiting" likewise, but a player may come before the
// publisher and then gets the stream from its first frame; application "vod" plays the FLV files
// of VodFolder().
class NginxRtmpServer
{
public:
    NginxRtmpServer() = default;
    NginxRtmpServer(const NginxRtmpServer&) = delete;
    NginxRtmpServer& operator=(const NginxRtmpServer&) = delete;
    ~NginxRtmpServer();

    // Before Start: also serve the files of root over HTTP and over HTTPS with this certificate,
    // each on a free loopback port, logging requests to AccessLog(). Streams published to the
    // applications "hls" and "hlskeys" then also come out as nginx's own HLS (2 s fragments, the
    // second encrypted with AES-128) under root/hls and root/hlskeys.
    void ServeFiles(const std::string& root, const std::string& certFile, const std::string& keyFile);
    // False with ErrorText() when nginx or its RTMP module is missing or does not listen.
    bool Start();
    // Ends nginx within ChildProcess::kStopWait_ms and removes its folder.
    void Stop();

    std::string Url(const std::string& app, const std::string& stream) const;
    int Port() const { return m_nPort; }
    const std::string& VodFolder() const { return m_vodFolder; }
    std::string HttpBase() const { return "http://127.0.0.1:" + std::to_string(m_nHttpPort); }
    std::string HttpsBase() const { return "https://127.0.0.1:" + std::to_string(m_nHttpsPort); }
    std::string AccessLog() const { return m_folder + "/access.log"; }
    const std::string& ErrorText() const { return m_error; }

private:
    ChildProcess m_process;
    int m_nPort = 0;
    std::string m_folder;
    std::string m_vodFolder;
    std::string m_error;
    std::string m_filesRoot;
    std::string m_certFile;
    std::string m_keyFile;
    int m_nHttpPort = 0;
    int m_nHttpsPort = 0;
};

// A free TCP port on 127.0.0.1 at the time of the call.
int FreeLoopbackPort();
// A socket listening on a free port of 127.0.0.1 (its number in *port), -1 when none could be made.
int ListenOnLoopback(int* port);
// Waits until something accepts connections on the port; false after timeout_ms, or as soon as the
// server that should listen there has ended.
bool WaitForListener(int port, int timeout_ms, ChildProcess& server);
