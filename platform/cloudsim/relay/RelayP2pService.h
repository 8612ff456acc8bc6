#pragma once

#include "RelayLog.h"
#include "RelayMedia.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// The P2P service of the cloud as the peer connection stand-in reaches it (platform/peerconn):
// a link per "HELLO <key> <session>", then the device's frames of that session (H.264 and the
// A-law tone, 25 frames a second) and, the other way, the control texts for the device, which
// the log keeps under the session with the kind "text".
class RelayP2pService
{
public:
    RelayP2pService(const RelayMedia& media, RelayLog& log, std::string key);
    ~RelayP2pService();

    bool Listen(int port);
    int Port() const { return m_nPort; }
    void Stop();

    // Control port: "p2p mute <session>" leaves the session's hellos unanswered (a link that
    // never connects); "p2p hold <session> 1|0" holds its frames back; "p2p drop <session>" ends
    // its links. The number of links concerned.
    int Mute(const std::string& session);
    int Hold(const std::string& session, bool hold);
    int Drop(const std::string& session);

private:
    struct Link
    {
        int socket = -1;
        std::string session;
        std::atomic<bool> held{false};
        std::atomic<bool> finished{false};
        std::thread thread;
    };
    void Accept();
    void Serve(Link* link);
    void SendFrames(Link* link);

    const RelayMedia& m_media;
    RelayLog& m_log;
    const std::string m_key;
    int m_nListen = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::mutex m_lock;
    std::set<std::string> m_muted;
    std::vector<std::unique_ptr<Link>> m_links;
    std::thread m_acceptThread;
};
