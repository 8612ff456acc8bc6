/*
 * Gathers the events of a registry and the SDK's log lines in two lists, so that a test can block
 * until what it expects has come. The static callbacks get the object back from their user
 * pointer, append under m_lock and wake the waits, which then count the list again. Relayed player
 * events go into the registry first and reach the list only as what it raises through OnEvent. The
 * destructor calls the registry, which must therefore outlive this object.
 */
#include "PullEvents.h"

#include "SdkLog.h"

#include <algorithm>

PullEvents::PullEvents(CStreamMdl& registry) : m_registry(registry)
{
    m_registry.SetEventCallBack(&PullEvents::OnEvent, this);
    SdkSetLogLevel(1);
    SdkSetLogSink(&PullEvents::OnLog, this);
}

// The players' callback is unset only if this object set it, so one installed by other code stays.
// The log level returns to the default, not to the level found at construction.
PullEvents::~PullEvents()
{
    if (m_relaying)
        Corv_Play_SetEventCallBack(nullptr, nullptr);
    m_registry.SetEventCallBack(nullptr, nullptr);
    SdkSetLogSink(nullptr, nullptr);
    SdkSetLogLevel(kSdkLogDefaultLevel);
}

// The length decides, not a terminator: "abcdef" with len 3 is stored as "abc". A null text or a
// len of 0 or less gives an empty string.
void PullEvents::OnEvent(int port, int code, const char* text, int len, void* user)
{
    auto* self = static_cast<PullEvents*>(user);
    std::lock_guard<std::mutex> guard(self->m_lock);
    self->m_events.push_back(
        {port, code, text ? std::string(text, len > 0 ? len : 0) : std::string(), std::chrono::steady_clock::now()});
    self->m_changed.notify_all();
}

void PullEvents::RelayPlayerEvents()
{
    m_relaying = true;
    Corv_Play_SetEventCallBack(&PullEvents::OnPlayerEvent, this);
}

// Takes no lock, because OnEvent locks m_lock itself when the registry raises the event.
void PullEvents::OnPlayerEvent(int handle, int type, const char* text, int value, void* user)
{
    static_cast<PullEvents*>(user)->m_registry.OnPlayEvent(handle, type, text, value, nullptr);
}

void PullEvents::OnLog(void* user, int, const char* text)
{
    auto* self = static_cast<PullEvents*>(user);
    std::lock_guard<std::mutex> guard(self->m_lock);
    self->m_log.emplace_back(text);
    self->m_changed.notify_all();
}

std::vector<PullEvents::Event> PullEvents::Events() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_events;
}

std::vector<int> PullEvents::Codes(int port) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<int> codes;
    for (const Event& event : m_events)
        if (event.port == port)
            codes.push_back(event.code);
    return codes;
}

int PullEvents::Count(int port, int code) const
{
    const std::vector<int> codes = Codes(port);
    return static_cast<int>(std::count(codes.begin(), codes.end(), code));
}

// Counts from the making of the collector, including events that came before the call. To wait for
// a second event, ask for count 2; a count of 1 is already met by the first. The loop counts here
// because Count() would lock m_lock again.
bool PullEvents::WaitFor(int port, int code, int count, int timeout_ms) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
        int seen = 0;
        for (const Event& event : m_events)
            if (event.port == port && event.code == code)
                ++seen;
        return seen >= count;
    });
}

// A line counts once, however often it contains text; as in WaitFor, earlier lines count too.
bool PullEvents::WaitForLog(const std::string& text, int count, int timeout_ms) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
        return std::count_if(m_log.begin(), m_log.end(), [&](const std::string& line) {
                   return line.find(text) != std::string::npos;
               }) >= count;
    });
}

std::vector<std::string> PullEvents::LogLines() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_log;
}

bool PullEvents::Logged(const std::string& text) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return std::any_of(m_log.begin(), m_log.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

int PullEvents::CountLog(const std::string& text) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(std::count_if(m_log.begin(), m_log.end(),
                                          [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}
