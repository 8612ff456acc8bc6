#pragma once

#include <QHash>
#include <QThread>

// The position of a first/next walk over a collection, kept per calling thread so that walks
// on different threads never disturb each other. The position is the last key handed out, so
// a walk survives the deletion of the entry it stands on. The owner guards it with the
// collection's mutex.
template <typename Key>
class PerThreadCursor
{
public:
    void Set(const Key& key) { m_positions.insert(QThread::currentThreadId(), key); }
    void Clear() { m_positions.remove(QThread::currentThreadId()); }
    // False when this thread has no walk running.
    bool Get(Key& key) const
    {
        const auto it = m_positions.constFind(QThread::currentThreadId());
        if (it == m_positions.constEnd())
            return false;
        key = it.value();
        return true;
    }

    // Starts this thread's walk of an ordered map at its first entry; end when it is empty.
    template <typename Map>
    typename Map::const_iterator First(const Map& map)
    {
        const auto first = map.constBegin();
        if (first == map.constEnd())
            Clear();
        else
            Set(first.key());
        return first;
    }

    // The entry after the one this thread's walk stands on; end at the end or without a walk.
    template <typename Map>
    typename Map::const_iterator Next(const Map& map)
    {
        Key last{};
        if (!Get(last))
            return map.constEnd();
        const auto next = map.upperBound(last);
        if (next != map.constEnd())
            Set(next.key());
        return next;
    }

private:
    QHash<Qt::HANDLE, Key> m_positions;
};
