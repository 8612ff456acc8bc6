#pragma once

#include "LoopbackEndpoint.h"
#include "SimFields.h"

#include <mutex>
#include <string>

// One client of the maker's cloud: where the cloud is, who the client is, and the session of
// its login. Every request is one signed HTTP exchange.
class CloudClient
{
public:
    struct Identity
    {
        std::string name;
        std::string client_key;
        std::string client_id;
        std::string version;
    };

    CloudClient(const LoopbackEndpoint& endpoint, Identity identity);

    void Reset(const LoopbackEndpoint& endpoint);
    // The HTTP status and the answer's fields; status 0 when the cloud cannot be reached.
    int Post(const std::string& path, const SimFields& fields, SimFields* answer);
    int Login(const std::string& account, const std::string& password);
    std::string Session() const;
    void Logout();

    static constexpr int kWait_ms = 5000;

private:
    LoopbackEndpoint Endpoint() const;

    Identity m_identity;
    mutable std::mutex m_mutex; // the endpoint and the session
    LoopbackEndpoint m_endpoint;
    std::string m_session;
};
