#pragma once

#include <map>
#include <memory>
#include <mutex>

// Handles 1, 2, 3 ... shared by every table of a library, so a handle of one kind is never
// mistaken for a live handle of another.
int NextStandInHandle();

// Objects by handle. Callers hold a shared pointer while they use one, so taking it out of the
// table never frees it under them.
template <typename T>
class HandleTable
{
public:
    void Insert(int handle, std::shared_ptr<T> object)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_objects[handle] = std::move(object);
    }

    std::shared_ptr<T> Find(int handle) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_objects.find(handle);
        return it == m_objects.end() ? nullptr : it->second;
    }

    std::shared_ptr<T> Take(int handle)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_objects.find(handle);
        if (it == m_objects.end())
            return nullptr;
        std::shared_ptr<T> object = std::move(it->second);
        m_objects.erase(it);
        return object;
    }

private:
    mutable std::mutex m_mutex;
    std::map<int, std::shared_ptr<T>> m_objects;
};
