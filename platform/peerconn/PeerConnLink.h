#pragma once

#include "PeerConnectionSdk.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// One link of the stand-in: offers through the signal callback, waits briefly for an answer
// naming the device's own address (type 0), else goes through the service (type 1), then reads
// the device's frames on its own thread.
class PeerConnLink
{
public:
    PeerConnLink(int handle, const PeerConnServer& server, std::string session, int user,
                 const PeerConnCallbacks& callbacks, int answerWait_ms);
    ~PeerConnLink();

    void Start();
    // Any thread. Ends the link's thread; no callback comes after it returns.
    void Close();
    bool SendText(const char* text);
    int ConnectType() const { return m_nConnectType; }
    // The answer to this link's offer: "answer <session> <host> <port>".
    bool TakeAnswer(const std::string& session, const std::string& host, int port);

private:
    void Run();
    int Dial(const char* host, int port);
    bool Hello(int socket);
    bool ReadLoop(int socket);

    const int m_nHandle;
    const PeerConnServer m_server;
    const std::string m_session;
    const int m_nUser;
    const PeerConnCallbacks m_callbacks;
    const int m_nAnswerWait_ms;

    std::mutex m_lock;
    std::condition_variable m_answered;
    std::string m_answerHost;
    int m_nAnswerPort = 0;
    int m_nSocket = -1;
    std::atomic<bool> m_bClosing{false};
    std::atomic<int> m_nConnectType{-1};
    std::mutex m_writeLock;
    std::thread m_thread;
};
