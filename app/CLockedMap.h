#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

// An ordered map from a rising integer key to a copied record, every access under its own mutex;
// the first entry is the oldest; a taker may sleep until a record is inserted. Records go in and
// come out by copy, so no caller ever holds a reference into the map.
template <class T>
class CLockedMap
{
public:
    // Under the lock, stamp(value) gives the key (and may write it into the value); a copy of
    // the value is stored under it. Returns the key.
    template <class Stamp>
    int Insert(T& value, Stamp stamp)
    {
        int key = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            key = stamp(value);
            m_entries[key] = value;
        }
        m_inserted.notify_one();
        return key;
    }

    // 0 with the record of the key copied out and removed; -1 (out untouched) when absent.
    int Take(int key, T& out)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_entries.find(key);
        if (it == m_entries.end())
            return -1;
        out = it->second;
        m_entries.erase(it);
        return 0;
    }

    // 0 with the oldest record copied out and removed; -1 (out untouched) when empty.
    int TakeFirst(T& out)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_entries.empty())
            return -1;
        out = m_entries.begin()->second;
        m_entries.erase(m_entries.begin());
        return 0;
    }

    // As TakeFirst, but an empty map is waited on up to timeout_ms for an insert.
    int WaitTakeFirst(T& out, int timeout_ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_inserted.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return !m_entries.empty(); }))
            return -1;
        out = m_entries.begin()->second;
        m_entries.erase(m_entries.begin());
        return 0;
    }

    // Under the lock, hands every record to visit, then empties the map.
    template <class Visit>
    void Clear(Visit visit)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& entry : m_entries)
            visit(entry.second);
        m_entries.clear();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_inserted;
    std::map<int, T> m_entries;
};
