/*
 * Keeps a set of live objects under a reader-writer lock and runs callbacks only on its members.
 */
#include "CCallbackTargets.h"

#include <mutex>

void CCallbackTargets::Register(void* target)
{
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    m_targets.insert(target);
}

void CCallbackTargets::Unregister(void* target)
{
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    m_targets.erase(target);
}

bool CCallbackTargets::Run(void* target, const std::function<void()>& body)
{
    std::shared_lock<std::shared_mutex> lock(m_mutex);
    if (!target || m_targets.count(target) == 0)
        return false;
    // The shared lock is held throughout, which makes Unregister wait; a body that itself
    // registers or unregisters would deadlock.
    body();
    return true;
}
