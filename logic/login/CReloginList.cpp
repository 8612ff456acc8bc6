/*
 * Keeps devices awaiting another login in a queue, and the ids of entries being tried in a set.
 * TakeFirst and Take move a device from the queue to the set; PutBack or Finish must follow, since
 * AddUnlisted refuses the device while its id stays there.
 */
#include "CReloginList.h"

#include <algorithm>

// nPass advances only here, so an entry that is not due needs further calls to become due. Calls 3
// and 4 leave it waiting, call 5 makes it due, and call 6 wraps nPass to 1.
void ReloginEntry::CountFailure()
{
    nFailures = std::min(nFailures + 1, kMaxCountedFailures);
    nPass = nPass + 1;
    if (nPass > kPassCycle)
        nPass = 1;
}

// The caller must hold m_mutex, which is not recursive and so cannot be locked again here.
bool CReloginList::IsListedLocked(int deviceId) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [deviceId](const ReloginEntry& entry) { return entry.nDevId == deviceId; });
}

bool CReloginList::Contains(int deviceId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return IsListedLocked(deviceId) || m_inFlight.count(deviceId) != 0;
}

bool CReloginList::AddUnlisted(int deviceId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (IsListedLocked(deviceId) || m_inFlight.count(deviceId) != 0)
        return false;
    ReloginEntry entry;
    entry.nDevId = deviceId;
    m_entries.push_back(entry);
    return true;
}

void CReloginList::Remove(int deviceId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [deviceId](const ReloginEntry& entry) { return entry.nDevId == deviceId; }),
                    m_entries.end());
    m_inFlight.erase(deviceId);
}

bool CReloginList::TakeFirst(ReloginEntry& entry)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_entries.empty())
        return false;
    entry = m_entries.front();
    m_entries.pop_front();
    // Done under the same lock as the pop, so AddUnlisted cannot list the device again in between.
    m_inFlight.insert(entry.nDevId);
    return true;
}

bool CReloginList::Take(int deviceId, ReloginEntry& entry)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [deviceId](const ReloginEntry& listed) { return listed.nDevId == deviceId; });
    if (it == m_entries.end())
        return false;
    entry = *it;
    m_entries.erase(it);
    m_inFlight.insert(deviceId);
    return true;
}

void CReloginList::PutBack(const ReloginEntry& entry)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Removed while in flight: the device is no longer wanted.
    if (m_inFlight.erase(entry.nDevId) == 0)
        return;
    // The entry returns with its counts, behind the devices already waiting.
    if (!IsListedLocked(entry.nDevId))
        m_entries.push_back(entry);
}

void CReloginList::Finish(int deviceId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_inFlight.erase(deviceId);
}

int CReloginList::Size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_entries.size());
}
