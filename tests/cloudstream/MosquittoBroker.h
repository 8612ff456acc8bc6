#pragma once

#include "ChildProcess.h"

#include <string>
#include <utility>
#include <vector>

// mosquitto started by one test from a generated config on a free loopback port: no anonymous
// clients, a password file made with mosquitto_passwd, an ACL file and persistence in a fresh
// folder, removed with the broker. It ends with the test process.
class MosquittoBroker
{
public:
    struct User
    {
        std::string name;
        std::string password;
        std::vector<std::string> acl; // "topic readwrite /sys/pk/dn/#" lines
    };

    MosquittoBroker() = default;
    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;
    ~MosquittoBroker();

    // False with ErrorText() when the broker does not listen.
    bool Start(const std::vector<User>& users);
    // Ends the broker within ChildProcess::kStopWait_ms.
    void Stop();
    // What a restarted broker knows of its clients' sessions (their subscriptions among them).
    enum class Sessions { kKept, kLost };
    // Stops (when running) and starts again on the same port, with the saved state or without.
    bool Restart(Sessions sessions = Sessions::kKept);
    // The users and their rights from the next (re)start on.
    bool SetUsers(const std::vector<User>& users);

    int Port() const { return m_nPort; }
    const std::string& ErrorText() const { return m_error; }

private:
    bool Launch();

    ChildProcess m_process;
    int m_nPort = 0;
    std::string m_folder;
    std::string m_error;
};

// The password a device identity uses: the hex HMAC-SHA256 of the client id keyed with the
// device secret.
std::string DevicePassword(const std::string& clientId, const std::string& deviceSecret);
