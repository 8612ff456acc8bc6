/*
 * Takes the store's monitor-scheme lock on construction and releases it on destruction, so an
 * early return releases it too.
 */
#pragma once

#include "CDataCenter.h"

// Holds the store's monitor-scheme lock for a scope.
class MonitorSchemeLock
{
public:
    explicit MonitorSchemeLock(CDataCenter* store)
        : m_store(store)
    {
        m_store->LockMonitorScheme();
    }
    ~MonitorSchemeLock() { m_store->UnlockMonitorScheme(); }
    MonitorSchemeLock(const MonitorSchemeLock&) = delete;
    MonitorSchemeLock& operator=(const MonitorSchemeLock&) = delete;

private:
    // Not owned; must outlive the guard.
    CDataCenter* m_store;
};
