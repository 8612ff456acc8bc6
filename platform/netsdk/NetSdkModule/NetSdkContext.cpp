/*
 * Reads the process-wide settings from the environment, with built-in defaults behind them, and
 * remembers which device identifiers were pre-linked. The one context is built on first use, so
 * later changes to the environment have no effect. A mutex guards the pre-link set, while the last
 * error lives outside the context, one per thread.
 */
#include "NetSdkContext.h"

#include "StaticTls.h"

#include <cstdlib>

namespace {

constexpr int kDefaultLinkTimeout_ms = 6000;
constexpr int kMinLinkTimeout_ms = 300;
const char kDefaultDirectory[] = "127.0.0.1:8888";
const char kDefaultLanSearch[] = "127.0.0.1:34568";

thread_local int t_last_error NETSDK_STATIC_TLS = NETSDK_ERR_NONE;

} // namespace

NetSdkContext& NetSdkContext::Instance()
{
    static NetSdkContext context;
    return context;
}

NetSdkContext::NetSdkContext()
{
    m_link_timeout_ms = kDefaultLinkTimeout_ms;
    if (const char* text = std::getenv("NY_NETSDK_LINK_TIMEOUT_MS")) {
        // atoi gives 0 for text that is no number, so such text fails the minimum just as 299
        // does, and 6000 stays.
        const int value = std::atoi(text);
        if (value >= kMinLinkTimeout_ms)
            m_link_timeout_ms = value;
    }
    const char* directory = std::getenv("NY_NETSDK_DIRECTORY");
    if (!directory || !ParseLoopbackEndpoint(directory, &m_directory))
        ParseLoopbackEndpoint(kDefaultDirectory, &m_directory);
    const char* lan_search = std::getenv("NY_NETSDK_LAN_SEARCH");
    if (!lan_search || !ParseLoopbackEndpoint(lan_search, &m_lan_search))
        ParseLoopbackEndpoint(kDefaultLanSearch, &m_lan_search);
}

bool NetSdkContext::IsPreLinked(const std::string& device_id) const
{
    std::lock_guard<std::mutex> lock(m_prelink_mutex);
    return m_prelinked.count(device_id) != 0;
}

void NetSdkContext::AddPreLink(const std::string& device_id)
{
    std::lock_guard<std::mutex> lock(m_prelink_mutex);
    m_prelinked.insert(device_id);
}

void SetLastNetSdkError(int error)
{
    t_last_error = error;
}

int LastNetSdkError()
{
    return t_last_error;
}
