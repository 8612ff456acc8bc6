#pragma once

#include <QMutex>
#include <QMutexLocker>

// A value that one thread sets and another reads, assigned and read like a plain member.
template <typename T>
class LockedValue
{
public:
    LockedValue& operator=(const T& value)
    {
        QMutexLocker locker(&m_mutex);
        m_value = value;
        return *this;
    }
    operator T() const
    {
        QMutexLocker locker(&m_mutex);
        return m_value;
    }

private:
    mutable QMutex m_mutex;
    T m_value{};
};
