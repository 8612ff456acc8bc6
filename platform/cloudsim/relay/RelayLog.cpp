/*
 * Collects stream events in memory and renders them as one line of text. All three methods take
 * the same lock, so one thread can read or clear while others add.
 */
#include "RelayLog.h"

#include <cstdio>

void RelayLog::Add(const std::string& stream, const std::string& kind, unsigned timestamp, const unsigned char* data,
                   size_t size)
{
    // Built before the lock is taken, so other threads wait only for the append.
    Entry entry;
    entry.stream = stream;
    entry.kind = kind;
    entry.timestamp = timestamp;
    entry.hex.reserve(size * 2);
    char digits[3] = {};
    for (size_t i = 0; i < size; ++i) {
        snprintf(digits, sizeof(digits), "%02X", data[i]);
        entry.hex += digits;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_entries.push_back(entry);
}

std::string RelayLog::Text() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::string text = "OK";
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& entry = m_entries[i];
        // Two entries read "OK a play 0 02;a audio 40 AF01"; an empty log is just "OK".
        text += (i == 0 ? " " : ";") + entry.stream + " " + entry.kind + " " + std::to_string(entry.timestamp) + " " +
                entry.hex;
    }
    return text;
}

void RelayLog::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_entries.clear();
}
