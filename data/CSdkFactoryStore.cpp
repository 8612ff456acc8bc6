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
    QMutexLocker locker(&m_factoryMutex);
    if (m_factories.isEmpty()) {
        m_cursor.Clear();
        return -1;
    }
    m_cursor.Set(m_factories.firstKey());
    *info = m_factories.first();
    return 0;
}

int CSdkFactoryStore::GetNextSdkFactory(SDKFACINFO* info)
{
    QMutexLocker locker(&m_factoryMutex);
    int last = 0;
    if (!m_cursor.Get(last))
        return -1;
    const auto next = m_factories.upperBound(last);
    if (next == m_factories.constEnd())
        return -1;
    m_cursor.Set(next.key());
    *info = next.value();
    return 0;
}
