#pragma once

#include "CDataCenter.h"

// Holds the store's alarm-linkage lock for a scope.
class AlarmLinkLock
{
public:
    explicit AlarmLinkLock(CDataCenter* store)
        : m_store(store)
    {
        m_store->LockAlarmLinks();
    }
    ~AlarmLinkLock() { m_store->UnlockAlarmLinks(); }
    AlarmLinkLock(const AlarmLinkLock&) = delete;
    AlarmLinkLock& operator=(const AlarmLinkLock&) = delete;

private:
    CDataCenter* m_store;
};
