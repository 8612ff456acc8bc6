#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// A list that owns its items, in insertion order, with one cursor for a first/next walk.
// The cursor stays on its item when items before it are removed.
template <typename T>
class CursorList
{
public:
    T* Append(std::unique_ptr<T> item)
    {
        m_items.push_back(std::move(item));
        return m_items.back().get();
    }

    void Clear()
    {
        m_items.clear();
        m_cursor = kEnd;
    }

    // Sets the cursor to the first item; null when the list is empty.
    T* First()
    {
        m_cursor = 0;
        return Current();
    }

    // Moves the cursor on; null at the end, also when the cursor already was there.
    T* Next()
    {
        if (m_cursor < m_items.size())
            ++m_cursor;
        return Current();
    }

    template <typename Match>
    T* Find(const Match& match) const
    {
        for (const std::unique_ptr<T>& item : m_items) {
            if (match(*item))
                return item.get();
        }
        return nullptr;
    }

    template <typename Match>
    void RemoveFirst(const Match& match)
    {
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (!match(*m_items[i]))
                continue;
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
            if (m_cursor != kEnd && m_cursor > i)
                --m_cursor;
            return;
        }
    }

    bool IsEmpty() const { return m_items.empty(); }
    typename std::vector<std::unique_ptr<T>>::const_iterator begin() const { return m_items.begin(); }
    typename std::vector<std::unique_ptr<T>>::const_iterator end() const { return m_items.end(); }

private:
    static constexpr std::size_t kEnd = static_cast<std::size_t>(-1);

    T* Current() const { return m_cursor < m_items.size() ? m_items[m_cursor].get() : nullptr; }

    std::vector<std::unique_ptr<T>> m_items;
    std::size_t m_cursor = kEnd;
};
