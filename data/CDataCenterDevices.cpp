// CDataCenter: the device map, its lookups and device editing.
#include "CDataCenter.h"

#include "FixedText.h"

#include <QMutexLocker>

#include <cstring>

namespace {

// HasIdentityClash treats the two kinds as one group, so an IP record and a host-name record with
// the same text and port count as the same device.
bool IsAddressAndPortKind(int bIp)
{
    return bIp == kAddressIp || bIp == kAddressHostName;
}

// The text form that GetDeviceByIpPort expects from its caller: address "host" with port 80 gives
// "host:80".
QByteArray IpPortText(const DEVICEINFO& device)
{
    return FixedText(device.Adress) + ':' + QByteArray::number(device.Port);
}

// Cloud ids and P2P addresses are compared on their first 32 characters.
QByteArray First32(const char* text)
{
    // strnlen stops at the terminator or after 32 characters, so a longer text is cut instead of
    // being read to its end.
    return QByteArray(text, static_cast<int>(strnlen(text, 32)));
}

// Both arrays must have the same size N, and the comparison stops there, so a field filled to its
// last byte without a terminator is still compared within its bounds.
template <std::size_t N>
bool SameText(const char (&a)[N], const char (&b)[N])
{
    return std::strncmp(a, b, N) == 0;
}

} // namespace

// Kinds without a case give 0: kind 5 gives 3 and kind 7 gives 5, but kind 6 gives 0.
int CDataCenter::GetDeviceKindCode(int bIp)
{
    switch (bIp) {
    case 3:
        return 1;
    case 4:
        return 2;
    case 5:
        return 3;
    case 7:
        return 5;
    case 8:
        return 6;
    case 9:
        return 7;
    case 16:
        return 8;
    default:
        return 0;
    }
}

int CDataCenter::AddDeviceRef(DEVICEINFO* device)
{
    // fetch_add returns the count before the addition, so one is added to report the new count: a
    // record held only by the map goes from 1 to 2. Relaxed order is enough because taking a
    // reference publishes no other data.
    return device->RefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

DEVICEINFO* CDataCenter::GetDevice(int deviceId)
{
    // The reference is added while the lock is still held. Otherwise DeleteDevice on another
    // thread could release the last reference between the lookup and the increment.
    const DeviceLock locker(m_deviceMutex);
    DEVICEINFO* device = m_devices.value(deviceId, nullptr);
    if (device)
        AddDeviceRef(device);
    return device;
}

// Walks the map in id order and returns the first match with a reference added, so the lowest id
// wins when several records match. The predicate runs with the device mutex held and should stay
// short.
template <typename Match>
DEVICEINFO* CDataCenter::FindDevice(const Match& match)
{
    const DeviceLock locker(m_deviceMutex);
    for (DEVICEINFO* device : std::as_const(m_devices)) {
        if (match(*device)) {
            AddDeviceRef(device);
            return device;
        }
    }
    return nullptr;
}

DEVICEINFO* CDataCenter::GetDeviceByIpPort(const char* addressAndPort)
{
    const QByteArray wanted(addressAndPort);
    // The kind of the record is not checked; a device of whatever kind matches if its address text
    // and port do.
    return FindDevice([&wanted](const DEVICEINFO& d) { return IpPortText(d) == wanted; });
}

DEVICEINFO* CDataCenter::GetDeviceByLoginHandle(int handle)
{
    // The handle is compared as it is, with no value excluded, so when several records hold the
    // same one the caller gets the device with the lowest id.
    return FindDevice([handle](const DEVICEINFO& d) { return d.LoginHandle == handle; });
}

DEVICEINFO* CDataCenter::GetDeviceByHandle2(int handle)
{
    return FindDevice([handle](const DEVICEINFO& d) { return d.SecondHandle == handle; });
}

DEVICEINFO* CDataCenter::GetDeviceByCloudId(const char* cloudId)
{
    const QByteArray wanted = First32(cloudId);
    // The kind is tested first, so a MAC stored in a record of another kind does not answer a
    // cloud id lookup.
    return FindDevice([&wanted](const DEVICEINFO& d) { return d.bIp == kAddressDdns && FixedText(d.MAC) == wanted; });
}

DEVICEINFO* CDataCenter::GetDeviceByAddress32(const char* address)
{
    const QByteArray wanted = First32(address);
    return FindDevice(
        [&wanted](const DEVICEINFO& d) { return d.bIp == kAddressP2pV1 && FixedText(d.Adress) == wanted; });
}

DEVICEINFO* CDataCenter::GetFirstDevice()
{
    const DeviceLock locker(m_deviceMutex);
    // The lock is dropped between steps of the walk, so other threads can add or delete devices
    // meanwhile. The reference keeps the returned record alive until the caller releases it.
    const auto first = m_deviceCursor.First(m_devices);
    if (first == m_devices.constEnd())
        return nullptr;
    AddDeviceRef(first.value());
    return first.value();
}

DEVICEINFO* CDataCenter::GetNextDevice()
{
    const DeviceLock locker(m_deviceMutex);
    const auto next = m_deviceCursor.Next(m_devices);
    if (next == m_devices.constEnd())
        return nullptr;
    AddDeviceRef(next.value());
    return next.value();
}

// Checks the organisation, then duplicates against the data file, then adds the record to the
// file, the map and the address index, all under one lock so that two threads cannot both add the
// same device.
int CDataCenter::AddDevice(DEVICEINFO* device)
{
    const DeviceLock locker(m_deviceMutex);
    if (!m_orgs.contains(device->OrgID))
        return -1;
    const bool hasMac = device->MAC[0] != '\0';
    // A DDNS record with a MAC is compared by MAC alone, so two of them may share an address and
    // port. Other records, including a DDNS one without a MAC, clash on address and port, or on
    // the MAC if they have one.
    const bool duplicate = device->bIp == kAddressDdns && hasMac
                               ? m_xmlDevices.HasDeviceMac(device->MAC)
                               : m_xmlDevices.HasDeviceAddress(device->Adress, device->Port) ||
                                     (hasMac && m_xmlDevices.HasDeviceMac(device->MAC));
    // A record carrying the id of a stored device would give the file two elements of one id.
    if (duplicate || (device->ID != 0 && m_devices.contains(device->ID)))
        return 0;
    // The file store comes first because the id is filled into the record there; the copy and the
    // map key below depend on it.
    m_xmlDevices.AddDevice(*device);
    auto* stored = new DEVICEINFO(*device);
    // The stored copy starts with one reference, which belongs to the map, whatever count the
    // caller's record had. The caller keeps its own record.
    stored->RefCount.store(1);
    m_devices.insert(stored->ID, stored);
    IndexAddress(FixedText(stored->Adress), stored->ID);
    m_xmlDevices.RequestSave();
    return stored->ID;
}

// The caller must hold the device mutex. Which fields make up the identity depends on the kind of
// the new record: "host" port 80 clashes with another IP or host-name device at "host" port 80,
// but not with one at port 81.
bool CDataCenter::HasIdentityClash(int deviceId, const DEVICEINFO& device)
{
    const QByteArray ipPort = IpPortText(device);
    const QByteArray mac = First32(device.MAC);
    const QByteArray address = First32(device.Adress);
    for (const DEVICEINFO* other : std::as_const(m_devices)) {
        // Skips the device being edited, which would otherwise clash with itself whenever its
        // identity stays the same.
        if (other->ID == deviceId)
            continue;
        switch (device.bIp) {
        case kAddressIp:
        case kAddressHostName:
            if (IsAddressAndPortKind(other->bIp) && IpPortText(*other) == ipPort)
                return true;
            break;
        case kAddressDdns:
            if (other->bIp == kAddressDdns && FixedText(other->MAC) == mac)
                return true;
            break;
        case kAddressP2pV1:
            if (other->bIp == kAddressP2pV1 && FixedText(other->Adress) == address)
                return true;
            break;
        // Kinds without a rule above are accepted without an identity check.
        default:
            break;
        }
    }
    return false;
}

int CDataCenter::ModifyDevice(int deviceId, const DEVICEINFO* device)
{
    const DeviceLock locker(m_deviceMutex);
    DEVICEINFO* stored = m_devices.value(deviceId, nullptr);
    if (!stored || HasIdentityClash(deviceId, *device))
        return -1;
    // A copy taken before the record is overwritten; the old index entry could not be found
    // afterwards.
    const QByteArray oldAddress = FixedText(stored->Adress);
    *stored = *device;
    // The caller's record may carry another id, but the stored one must keep the id it is filed
    // under in the map.
    stored->ID = deviceId;
    const QByteArray newAddress = FixedText(stored->Adress);
    if (newAddress != oldAddress) {
        // If devices 3 and 5 were added in turn with address A, the index names 5. When 5 moves to
        // B, A passes to device 3 and B then names 5.
        UnindexAddress(oldAddress, deviceId);
        IndexAddress(newAddress, deviceId);
    }
    m_xmlDevices.ModifyDevice(deviceId, *stored);
    return 0;
}

// Checks from the heaviest change down: a different factory gives 2 whatever else differs. Fields
// outside the connection data give 0, and so does a new port on a DDNS or P2P device.
int CDataCenter::CompareDevice(const DEVICEINFO& oldDevice, const DEVICEINFO& newDevice)
{
    if (oldDevice.DevFac != newDevice.DevFac)
        return 2;
    bool connectionChanged = oldDevice.bIp != newDevice.bIp;
    // Switching on the old kind is enough, since a change of kind has already set
    // connectionChanged.
    switch (oldDevice.bIp) {
    case kAddressIp:
    case kAddressHostName:
        connectionChanged =
            connectionChanged || !SameText(oldDevice.Adress, newDevice.Adress) || oldDevice.Port != newDevice.Port;
        break;
    case kAddressDdns:
        connectionChanged = connectionChanged || !SameText(oldDevice.MAC, newDevice.MAC);
        break;
    case kAddressP2pV1:
        connectionChanged = connectionChanged || !SameText(oldDevice.Adress, newDevice.Adress);
        break;
    default:
        break;
    }
    connectionChanged = connectionChanged || !SameText(oldDevice.UserName, newDevice.UserName) ||
                        !SameText(oldDevice.PassWord, newDevice.PassWord);
    return connectionChanged ? 1 : 0;
}

// The caller must hold the device mutex and takes over the map's reference. Null means that the
// device was not stored.
DEVICEINFO* CDataCenter::TakeDevice(int deviceId)
{
    DEVICEINFO* device = m_devices.take(deviceId);
    if (device) {
        // Other threads may still hold the record after it leaves the map, so its link to the tree
        // item is cut here.
        device->TreeItem = nullptr;
        UnindexAddress(FixedText(device->Adress), deviceId);
    }
    return device;
}

void CDataCenter::DeleteDevice(int deviceId)
{
    {
        const DeviceLock locker(m_deviceMutex);
        DEVICEINFO* device = TakeDevice(deviceId);
        if (!device)
            return;
        // This may free the record, so only the id is used from here on.
        device->Release();
        m_xmlDevices.DeleteDevice(deviceId);
    }
    PurgeDeviceState(deviceId);
}

void CDataCenter::DeleteOrgDevices(int orgId)
{
    // The ids are collected first because TakeDevice removes entries from the map that this loop
    // walks.
    QList<int> deleted;
    for (const DEVICEINFO* device : std::as_const(m_devices)) {
        if (device->OrgID == orgId)
            deleted.append(device->ID);
    }
    // TakeDevice cannot return null here: the ids come from the map, and DeleteOrg holds the
    // device mutex throughout.
    for (int deviceId : std::as_const(deleted))
        TakeDevice(deviceId)->Release();
    for (int deviceId : std::as_const(deleted))
        PurgeDeviceState(deviceId);
}

// Writes the record as it now stands in memory, which suits callers that changed a field through a
// pointer from GetDevice. An unknown id does nothing.
void CDataCenter::SaveDevice(int deviceId)
{
    const DeviceLock locker(m_deviceMutex);
    if (const DEVICEINFO* device = m_devices.value(deviceId, nullptr))
        m_xmlDevices.ModifyDevice(deviceId, *device);
}

int CDataCenter::GetDeviceIdByAddress(const QString& address)
{
    const DeviceLock locker(m_deviceMutex);
    return m_addressIndex.value(address, 0);
}

QByteArray CDataCenter::GetDeviceAddress(int deviceId)
{
    const DeviceLock locker(m_deviceMutex);
    const DEVICEINFO* device = m_devices.value(deviceId, nullptr);
    return device ? FixedText(device->Adress) : QByteArray();
}

bool CDataCenter::IsDeviceChannelCount(int deviceId, int count)
{
    const DeviceLock locker(m_deviceMutex);
    const DEVICEINFO* device = m_devices.value(deviceId, nullptr);
    return device && device->TotalChannel == count;
}

void CDataCenter::IndexAddress(const QByteArray& address, int deviceId)
{
    // Insert replaces an existing entry, so of several devices with one address the last one
    // indexed is found.
    m_addressIndex.insert(QString::fromUtf8(address), deviceId);
}

// The address goes to the next stored device that has it, so the index always names a device
// that exists and has that address.
void CDataCenter::UnindexAddress(const QByteArray& address, int deviceId)
{
    const QString key = QString::fromUtf8(address);
    // The entry belongs to another device with the same address and must stay.
    if (m_addressIndex.value(key, 0) != deviceId)
        return;
    m_addressIndex.remove(key);
    for (const DEVICEINFO* other : std::as_const(m_devices)) {
        if (other->ID != deviceId && FixedText(other->Adress) == address) {
            m_addressIndex.insert(key, other->ID);
            return;
        }
    }
}
