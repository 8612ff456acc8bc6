/*
 * Keeps one logged-in link to the port server and uses it for two jobs. Map asks where a device is
 * and starts a PortForwarder to that place, which m_forwarders owns under its local port until
 * Unmap or destruction. Device states go through a list: AddToStateList fills it, QueryStates
 * sends it whole and stores the answers, and StateOf reads them. m_mutex guards the forwarders and
 * m_state_mutex the list and the answers; neither is held while a request waits for its answer.
 */
#include "PortServer.h"

#include "NpcMpiMonTsp.h"
#include "SimCredentials.h"
#include "SimFields.h"

namespace {

// Applied to opening the link and then separately to the login request.
constexpr int kConnectWait_ms = 5000;
constexpr int kKeepalive_ms = 2000;
constexpr int kLinkTimeout_ms = 6000;

} // namespace

std::unique_ptr<PortServer> PortServer::Connect(const LoopbackEndpoint& endpoint, const std::string& user,
                                                const std::string& password)
{
    SimLink::Options options;
    options.connect_timeout_ms = kConnectWait_ms;
    options.keepalive_ms = kKeepalive_ms;
    options.link_timeout_ms = kLinkTimeout_ms;
    std::unique_ptr<SimLink> link = SimLink::Open(endpoint, options);
    if (!link)
        return nullptr;
    // The digest depends on the nonce of this very link, so the link must be open first. The
    // request carries the digest and not the password.
    const std::string digest = SimLoginDigest(link->Nonce(), user, password);
    SimMessage answer;
    if (!link->Request(NY_SIM_DIR_LOGIN, SimFields().Set("user", user).Set("digest", digest).Format(), &answer,
                       kConnectWait_ms) ||
        answer.status != NY_SIM_OK)
        return nullptr;
    // The constructor is private, which std::make_unique could not call.
    return std::unique_ptr<PortServer>(new PortServer(std::move(link)));
}

PortServer::PortServer(std::unique_ptr<SimLink> link)
    : m_link(std::move(link))
{
}

PortServer::~PortServer()
{
    // Runs before the members are destroyed: the link closes first, then each remaining forwarder
    // stops and joins its threads.
    m_link->Close();
}

int PortServer::Map(const std::string& device_id, int timeout_ms, unsigned short* local_port)
{
    SimMessage answer;
    if (!m_link->Request(NY_SIM_DIR_MAP, SimFields().Set("id", device_id).Format(), &answer, timeout_ms))
        return NPC_DNP_ERR_FAILED;
    // A positive code such as 63102 reaches the caller unchanged; a negative one becomes
    // NPC_DNP_ERR_FAILED, which keeps the promise of positive errors.
    if (answer.status != NY_SIM_OK)
        return answer.status > 0 ? answer.status : NPC_DNP_ERR_FAILED;
    const SimFields fields = SimFields::Parse(answer.body);
    LoopbackEndpoint target;
    target.port = static_cast<int>(fields.Number("port"));
    if (!ToLoopbackAddress(fields.Text("address"), &target.host))
        return NPC_DNP_ERR_FAILED;
    // Start does not contact the target, so a result of 0 means that the local port is listening,
    // not that the device has been reached.
    std::unique_ptr<PortForwarder> forwarder = PortForwarder::Start(target);
    if (!forwarder)
        return NPC_DNP_ERR_FAILED;
    *local_port = forwarder->LocalPort();
    std::lock_guard<std::mutex> lock(m_mutex);
    // The new forwarder already holds this port, so no other live one can have the same key.
    m_forwarders[*local_port] = std::move(forwarder);
    return 0;
}

void PortServer::Unmap(unsigned short local_port)
{
    std::unique_ptr<PortForwarder> forwarder;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_forwarders.find(local_port);
        if (it == m_forwarders.end())
            return;
        forwarder = std::move(it->second);
        m_forwarders.erase(it);
    }
    // Destroyed outside the lock: stopping waits for the forwarder's threads.
}

// Leaves m_states alone, so earlier answers outlive the list they came from.
void PortServer::ClearStateList()
{
    std::lock_guard<std::mutex> lock(m_state_mutex);
    m_state_list.clear();
}

void PortServer::AddToStateList(const std::string& device_id)
{
    std::lock_guard<std::mutex> lock(m_state_mutex);
    m_state_list.push_back(device_id);
}

// On failure neither count nor the stored states change.
bool PortServer::QueryStates(int timeout_ms, int* count)
{
    std::vector<std::string> list;
    {
        std::lock_guard<std::mutex> lock(m_state_mutex);
        // Works on a copy because answers are matched by position and the list may change during
        // the request. For A and B it sends count=2, 0.id=A and 1.id=B, and 1.state=1 in the
        // answer then marks B as online.
        list = m_state_list;
    }
    SimFields request;
    request.Set("count", static_cast<long long>(list.size()));
    for (size_t index = 0; index < list.size(); ++index)
        request.Set(std::to_string(index) + ".id", list[index]);
    SimMessage answer;
    if (!m_link->Request(NY_SIM_DIR_DEV_STATE, request.Format(), &answer, timeout_ms) || answer.status != NY_SIM_OK)
        return false;
    const SimFields fields = SimFields::Parse(answer.body);
    std::lock_guard<std::mutex> lock(m_state_mutex);
    // Overwrites the devices asked for and keeps the states of all others.
    for (size_t index = 0; index < list.size(); ++index)
        m_states[list[index]] = static_cast<int>(fields.Number(std::to_string(index) + ".state"));
    *count = static_cast<int>(list.size());
    return true;
}

bool PortServer::StateOf(const std::string& device_id, int* state) const
{
    std::lock_guard<std::mutex> lock(m_state_mutex);
    const auto it = m_states.find(device_id);
    if (it == m_states.end())
        return false;
    *state = it->second;
    return true;
}
