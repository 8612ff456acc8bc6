/*
 * Handles copying, clearing and releasing of device records, and sorts devices by address kind.
 * Copy and assignment go through the DEVICEFIELDS base, so the reference count never travels with
 * the data.
 */
#include "DEVICEINFO.h"

DEVICEINFO::DEVICEINFO(const DEVICEINFO& other)
    : DEVICEFIELDS(other)
{
}

DEVICEINFO& DEVICEINFO::operator=(const DEVICEINFO& other)
{
    static_cast<DEVICEFIELDS&>(*this) = other;
    return *this;
}

void DEVICEINFO::Clear()
{
    static_cast<DEVICEFIELDS&>(*this) = DEVICEFIELDS();
    RefCount.store(0);
}

int DEVICEINFO::Release()
{
    // The decrement is atomic, so only one caller sees the count reach 0. The acquire-release
    // order makes what other holders wrote to the record visible before it is deleted.
    const int remaining = RefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining <= 0)
        delete this;
    return remaining;
}

bool IsCloudAddressKind(int bIp)
{
    return bIp == kAddressDanaleCloud || bIp == kAddressAliCloud;
}

bool IsConfigurableDevice(const DEVICEFIELDS& device)
{
    if (device.bIp == kAddressDanaleCloud)
        return false;
    if (device.DevClass != 0 && device.DevClass != 5)
        return false;
    return device.bIp != kAddressP2pV1 || device.ServiceFlag == 1;
}
