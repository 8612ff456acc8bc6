#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// An ordered list that owns its elements, with the single first/next walk position the store's
// lists offer. First puts the position on the first element; Next moves it one step and gives
// null at the end and on every further call. Removing an element keeps a running walk valid:
// its next step yields the element that followed the removed one.
template <typename T>
class CursorList
{
public:
    using Items = std::vector<std::unique_ptr<T>>;

    T* Append(std::unique_ptr<T> item)
    {
        m_items.push_back(std::move(item));
        return m_items.back().get();
    }

    T* First()
    {
        if (m_items.empty()) {
            m_cursor = kEnded;
            return nullptr;
        }
        m_cursor = 0;
        return m_items.front().get();
    }

    T* Next()
    {
        if (m_cursor == kEnded)
            return nullptr;
        ++m_cursor;
        if (m_cursor >= Size()) {
            m_cursor = kEnded;
            return nullptr;
        }
        return m_items[static_cast<std::size_t>(m_cursor)].get();
    }

    void EndWalk() { m_cursor = kEnded; }

    int Count() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    // Null outside 0 to Count() - 1.
    T* At(int index) const
    {
        return index >= 0 && index < Count() ? m_items[static_cast<std::size_t>(index)].get() : nullptr;
    }

    // Index of the first element that matches, -1 when none does.
    template <typename Match>
    int IndexOf(const Match& match) const
    {
        for (int i = 0; i < Count(); ++i) {
            if (match(*m_items[static_cast<std::size_t>(i)]))
                return i;
        }
        return -1;
    }

    template <typename Match>
    T* Find(const Match& match) const
    {
        return At(IndexOf(match));
    }

    // Deletes the element at the index; false when there is none.
    bool RemoveAt(int index)
    {
        if (index < 0 || index >= Count())
            return false;
        m_items.erase(m_items.begin() + index);
        if (m_cursor != kEnded && index <= m_cursor)
            --m_cursor;
        return true;
    }

    template <typename Match>
    bool RemoveFirst(const Match& match)
    {
        return RemoveAt(IndexOf(match));
    }

    template <typename Match>
    void RemoveAll(const Match& match)
    {
        for (int i = Count() - 1; i >= 0; --i) {
            if (match(*m_items[static_cast<std::size_t>(i)]))
                RemoveAt(i);
        }
    }

    void Clear()
    {
        m_items.clear();
        m_cursor = kEnded;
    }

    // Exchanges two elements; false when either index is outside the list.
    bool Swap(int i, int j)
    {
        if (!At(i) || !At(j))
            return false;
        std::swap(m_items[static_cast<std::size_t>(i)], m_items[static_cast<std::size_t>(j)]);
        return true;
    }

    // Walks that must not move the position (writers, copies) iterate directly.
    typename Items::const_iterator begin() const { return m_items.begin(); }
    typename Items::const_iterator end() const { return m_items.end(); }

private:
    static constexpr std::ptrdiff_t kEnded = PTRDIFF_MAX;

    std::ptrdiff_t Size() const { return static_cast<std::ptrdiff_t>(m_items.size()); }

    Items m_items;
    // Index of the element the walk stands on; -1 before the first after a removal; kEnded
    // when no walk is running.
    std::ptrdiff_t m_cursor = kEnded;
};
