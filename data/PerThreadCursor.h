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

private:
    QHash<Qt::HANDLE, Key> m_positions;
};
