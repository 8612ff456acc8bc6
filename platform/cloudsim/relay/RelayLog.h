#pragma once

#include <mutex>
#include <string>
#include <vector>

// What clients sent to the relay, byte for byte: their invokes after the stream set-up (status
// commands) and their audio messages (talk). Any thread.
class RelayLog
{
public:
    struct Entry
    {
        std::string stream;
        std::string kind; // "invoke" or "audio"
        unsigned timestamp = 0;
        std::string hex;
    };

    void Add(const std::string& stream, const std::string& kind, unsigned timestamp, const unsigned char* data,
             size_t size);
    // One line: "OK" and the entries as "<stream> <kind> <timestamp> <hex>" joined by ';'.
    std::string Text() const;
    void Clear();

private:
    mutable std::mutex m_lock;
    std::vector<Entry> m_entries;
};
