/*
 * Owns the source records in a string-keyed map that lookup, storing, deletion, walking and
 * copying share. Adding and setting both end in one store step, which derives the key from the
 * record itself. A walk starts with GetFirstDevice and keeps only the last key, so records may
 * come and go between steps. Copying clears the map and the walk, then clones each record under
 * its old key.
 */
#include "CAlarmLinkManager.h"

#include <algorithm>

std::string CAlarmLinkManager::MakeKey(int devId, int channel, int channelType)
{
    // The record keeps channel and channel type in 16 bits; the key is made of what it keeps.
    return std::to_string(devId) + ':' + std::to_string(static_cast<int16_t>(channel)) + ':' +
           std::to_string(static_cast<int16_t>(channelType));
}

CAlarmLinkDevice* CAlarmLinkManager::GetAlarmDevice(int devId, int channel, int channelType) const
{
    const auto found = m_devices.find(MakeKey(devId, channel, channelType));
    return found == m_devices.end() ? nullptr : found->second.get();
}

bool CAlarmLinkManager::HasAlarmDevice(int devId, int channel, int channelType) const
{
    return GetAlarmDevice(devId, channel, channelType) != nullptr;
}

CAlarmLinkDevice* CAlarmLinkManager::AddAlarmDevice(int devId, int channel, int channelType)
{
    return Store(std::make_unique<CAlarmLinkDevice>(devId, channel, channelType));
}

void CAlarmLinkManager::SetAlarmDevice(std::unique_ptr<CAlarmLinkDevice> device)
{
    if (device)
        Store(std::move(device));
}

CAlarmLinkDevice* CAlarmLinkManager::Store(std::unique_ptr<CAlarmLinkDevice> device)
{
    // The key must be built before the move empties the pointer. It is set once: a later CopyFrom
    // on the stored record changes its id and channel but not its key.
    auto& slot = m_devices[MakeKey(device->GetDevID(), device->GetChannel(), device->GetChannelType())];
    slot = std::move(device);
    return slot.get();
}

int CAlarmLinkManager::DeleteAlarmDevice(int devId, int channel, int channelType)
{
    return m_devices.erase(MakeKey(devId, channel, channelType)) ? 0 : -1;
}

void CAlarmLinkManager::ClearDevices()
{
    m_devices.clear();
    m_cursorKey.reset();
}

CAlarmLinkDevice* CAlarmLinkManager::GetFirstDevice()
{
    return WalkTo(m_devices.begin());
}

// The walk remembers a key rather than a position, so deleting records never leaves it dangling.
CAlarmLinkDevice* CAlarmLinkManager::GetNextDevice()
{
    if (!m_cursorKey)
        return nullptr;
    // Finds the first key after the remembered one even if that record is gone: with "10:0:0"
    // deleted, the walk goes on at "2:0:0".
    return WalkTo(m_devices.upper_bound(*m_cursorKey));
}

CAlarmLinkDevice* CAlarmLinkManager::WalkTo(DeviceMap::const_iterator position)
{
    if (position == m_devices.end()) {
        // Dropping the key makes further GetNextDevice calls give null until GetFirstDevice starts
        // a new walk.
        m_cursorKey.reset();
        return nullptr;
    }
    m_cursorKey = position->first;
    return position->second.get();
}

int CAlarmLinkManager::CopyFrom(const CAlarmLinkManager* other)
{
    if (!other)
        return -1;
    if (other == this)
        return 0;
    ClearDevices();
    for (const auto& [key, device] : other->m_devices)
        m_devices.emplace(key, device->Clone());
    return 0;
}

std::unique_ptr<CAlarmLinkManager> CAlarmLinkManager::Clone() const
{
    auto clone = std::make_unique<CAlarmLinkManager>();
    clone->CopyFrom(this);
    return clone;
}

int CAlarmLinkManager::HighestDeviceId() const
{
    int highest = 0;
    for (const auto& [key, device] : m_devices)
        highest = std::max(highest, device->HighestDeviceId());
    return highest;
}
