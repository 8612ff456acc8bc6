#pragma once

#include "CStreamMdl.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

// The events and log lines a registry raises, collected for a test to wait on.
class PullEvents
{
public:
    static constexpr int kWait_ms = 60000;

    struct Event
    {
        int port = 0;
        int code = 0;
        std::string text;
        std::chrono::steady_clock::time_point at; // when it was raised
    };

    // Installs itself as the registry's event callback and as the log sink.
    explicit PullEvents(CStreamMdl& registry);
    ~PullEvents();
    // The players' events reach the registry (as the exports' event callback has them), to be
    // raised as its own: until the collector goes.
    void RelayPlayerEvents();

    std::vector<Event> Events() const;
    std::vector<int> Codes(int port) const;
    int Count(int port, int code) const;
    // Waits until the event has come count times; false after timeout_ms. The default catches a
    // hang with room for a loaded machine playing a recording of some seconds in real time.
    bool WaitFor(int port, int code, int count = 1, int timeout_ms = kWait_ms) const;
    // Waits until count log lines containing text were written.
    bool WaitForLog(const std::string& text, int count = 1, int timeout_ms = kWait_ms) const;
    bool Logged(const std::string& text) const;
    std::vector<std::string> LogLines() const;
    int CountLog(const std::string& text) const;

private:
    static void OnEvent(int port, int code, const char* text, int len, void* user);
    static void OnLog(void* user, int level, const char* text);
    static void OnPlayerEvent(int handle, int type, const char* text, int value, void* user);

    CStreamMdl& m_registry;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<Event> m_events;
    std::vector<std::string> m_log;
    bool m_relaying = false;
};
