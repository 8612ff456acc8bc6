// CDataCenter: the organisation tree.
#include "CDataCenter.h"

#include <QMutexLocker>

#include <cstring>

int CDataCenter::GetFirstOrg(ORGINFO* org)
{
    // The organisation walk has its own cursor, so a thread can walk the devices inside it without
    // losing its place. At the end the caller's record is left unchanged.
    const DeviceLock locker(m_deviceMutex);
    const auto first = m_orgCursor.First(m_orgs);
    if (first == m_orgs.constEnd())
        return -1;
    *org = first.value();
    return 0;
}

int CDataCenter::GetNextOrg(ORGINFO* org)
{
    const DeviceLock locker(m_deviceMutex);
    const auto next = m_orgCursor.Next(m_orgs);
    if (next == m_orgs.constEnd())
        return -1;
    *org = next.value();
    return 0;
}

int CDataCenter::GetOrg(int orgId, ORGINFO* org)
{
    const DeviceLock locker(m_deviceMutex);
    const auto it = m_orgs.constFind(orgId);
    if (it == m_orgs.constEnd())
        return -1;
    *org = it.value();
    return 0;
}

int CDataCenter::GetOrgIdByName(const char* name)
{
    const DeviceLock locker(m_deviceMutex);
    for (const ORGINFO& org : std::as_const(m_orgs)) {
        // The comparison is case-sensitive and bounded by the size of the name field. As 0 is also
        // the root's id, a result of 0 does not tell a missing name from the root's own.
        if (std::strncmp(org.OrgName, name, sizeof(org.OrgName)) == 0)
            return org.ID;
    }
    return 0;
}

bool CDataCenter::FindTypedOrg(ORGINFO& org)
{
    const DeviceLock locker(m_deviceMutex);
    for (const ORGINFO& stored : std::as_const(m_orgs)) {
        if (stored.OrgType == 1 && std::strncmp(stored.OrgName, org.OrgName, sizeof(org.OrgName)) == 0) {
            // Only the id is filled in; the other fields of the caller's record stay as they were.
            org.ID = stored.ID;
            return true;
        }
    }
    return false;
}

int CDataCenter::AddOrg(ORGINFO* org)
{
    const DeviceLock locker(m_deviceMutex);
    // The file comes first, so a refusal leaves the tree in memory unchanged.
    if (!m_xmlDevices.AddOrg(*org))
        return -1;
    // An organisation that is its own parent is not listed among its own children. With a parent
    // that is not stored, it is still kept but appears in no child list.
    if (org->OrgID != org->ID) {
        const auto parent = m_orgs.find(org->OrgID);
        if (parent != m_orgs.end())
            parent->Children.append(org->ID);
    }
    m_orgs.insert(org->ID, *org);
    return org->ID;
}

// Walks up from the organisation through its parents; the walk is bounded so that it ends even
// on a parent chain that loops.
bool CDataCenter::IsInSubtree(int orgId, int subtreeRootId) const
{
    // With three stored organisations the loop makes at most four passes, enough for a chain
    // without a loop to reach its end.
    for (int steps = 0; steps <= m_orgs.size(); ++steps) {
        if (orgId == subtreeRootId)
            return true;
        const auto org = m_orgs.constFind(orgId);
        // The top of the chain: the parent is not stored or is the organisation itself.
        if (org == m_orgs.constEnd() || org->OrgID == orgId)
            return false;
        orgId = org->OrgID;
    }
    // Reached only on a looping chain. Answering true makes ModifyOrg refuse the move.
    return true;
}

// A moved organisation leaves its old parent's children for its new parent's, so the tree in
// memory matches the one the next load reads back.
void CDataCenter::MoveOrgBetweenParents(int orgId, int oldParentId, int newParentId)
{
    const auto oldParent = m_orgs.find(oldParentId);
    if (oldParent != m_orgs.end())
        oldParent->Children.removeAll(orgId);
    const auto newParent = m_orgs.find(newParentId);
    if (newParent != m_orgs.end() && !newParent->Children.contains(orgId))
        newParent->Children.append(orgId);
}

// Returns 0 in every case, also when the organisation is not stored or the move is refused.
int CDataCenter::ModifyOrg(ORGINFO org)
{
    const DeviceLock locker(m_deviceMutex);
    const auto stored = m_orgs.find(org.ID);
    if (stored == m_orgs.end())
        return 0;
    const bool renamed = std::strncmp(stored->OrgName, org.OrgName, sizeof(org.OrgName)) != 0;
    // Moving organisation 4 under its own child 7 is refused, because the walk up from 7 meets 4.
    // A new name in the same call is still taken.
    const bool moved =
        stored->OrgID != org.OrgID && org.ID != 0 && m_orgs.contains(org.OrgID) && !IsInSubtree(org.OrgID, org.ID);
    // The tree item is taken even when nothing else changed, and by itself does not cause a write
    // to the file.
    stored->TreeItem = org.TreeItem;
    if (!renamed && !moved)
        return 0;
    if (renamed)
        std::memcpy(stored->OrgName, org.OrgName, sizeof(org.OrgName));
    if (moved) {
        // Must run before the stored parent id is overwritten, as the old parent is read from it.
        MoveOrgBetweenParents(org.ID, stored->OrgID, org.OrgID);
        stored->OrgID = org.OrgID;
    }
    // Passes the stored record, not the caller's, so a refused parent does not reach the file.
    m_xmlDevices.ModifyOrg(*stored);
    return 0;
}

// Works depth first: the descendants go before the organisation's own devices and entry. The
// nested calls lock the device mutex again, which it allows because it is recursive.
int CDataCenter::DeleteOrg(int orgId, bool alsoInFile)
{
    const DeviceLock locker(m_deviceMutex);
    if (alsoInFile)
        m_xmlDevices.DeleteOrg(orgId, orgId != 0);
    const auto it = m_orgs.constFind(orgId);
    if (it != m_orgs.constEnd()) {
        // A copy, because each nested call removes its organisation from this one's child list and
        // from the map.
        const QList<int> children = it->Children;
        for (int childId : children) {
            // Guards against endless recursion on an organisation listed as its own child.
            if (childId != orgId)
                DeleteOrg(childId, false);
        }
        DeleteOrgDevices(orgId);
        if (orgId != 0) {
            // Read before the entry is removed, so that the parent's child list can be cleaned
            // afterwards.
            const int parentId = m_orgs.value(orgId).OrgID;
            m_orgs.remove(orgId);
            const auto parent = m_orgs.find(parentId);
            if (parent != m_orgs.end())
                parent->Children.removeAll(orgId);
        }
    }
    // Runs even when the organisation is not stored, so leftover assignments go too.
    DeleteOrgChannels(orgId);
    return 0;
}

// Appends to the caller's list without clearing it, and looks only at devices directly in the
// organisation. An empty organisation and an unknown one both give -1.
int CDataCenter::GetOrgDeviceIds(int orgId, QList<int>& deviceIds)
{
    const DeviceLock locker(m_deviceMutex);
    bool found = false;
    for (const DEVICEINFO* device : std::as_const(m_devices)) {
        if (device->OrgID == orgId) {
            deviceIds.append(device->ID);
            found = true;
        }
    }
    return found ? 0 : -1;
}

// Appends the organisation's own devices in id order, then those of each child in turn. Each entry
// carries the id of the organisation the device is in, not the one first asked for. An
// organisation without devices gives 0; only an unknown one gives -1.
int CDataCenter::GetOrgTreeDevices(int orgId, QList<DEVSTATUSINFO>& devices)
{
    const DeviceLock locker(m_deviceMutex);
    const auto org = m_orgs.constFind(orgId);
    if (org == m_orgs.constEnd())
        return -1;
    for (const DEVICEINFO* device : std::as_const(m_devices)) {
        if (device->OrgID == orgId)
            devices.append({device->ID, orgId, device->LoginHandle, device->DevFac, GetDeviceStatus(device->ID)});
    }
    for (int childId : org->Children) {
        if (childId != orgId)
            GetOrgTreeDevices(childId, devices);
    }
    return 0;
}
