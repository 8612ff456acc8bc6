/*
 * Keeps the factories in a map sorted by id and hands out copies, so a caller's record doesn't
 * depend on the map once the lock is released. Lookup and walk return -1 and leave that record
 * untouched when there is no entry.
 */
#include "CSdkFactoryStore.h"

#include <QMutexLocker>

void CSdkFactoryStore::SetSdkFactory(int fac, SDKFACINFO info)
{
    QMutexLocker locker(&m_factoryMutex);
    m_factories.insert(fac, info);
}

int CSdkFactoryStore::GetSdkFactory(int fac, SDKFACINFO* info) const
{
    QMutexLocker locker(&m_factoryMutex);
    const auto it = m_factories.constFind(fac);
    if (it == m_factories.constEnd())
        return -1;
    *info = it.value();
    return 0;
}

int CSdkFactoryStore::GetFirstSdkFactory(SDKFACINFO* info)
{
    // One cursor object serves every thread, so moving it needs the lock too.
    QMutexLocker locker(&m_factoryMutex);
    const auto first = m_cursor.First(m_factories);
    if (first == m_factories.constEnd())
        return -1;
    *info = first.value();
    return 0;
}

int CSdkFactoryStore::GetNextSdkFactory(SDKFACINFO* info)
{
    QMutexLocker locker(&m_factoryMutex);
    const auto next = m_cursor.Next(m_factories);
    if (next == m_factories.constEnd())
        return -1;
    *info = next.value();
    return 0;
}
