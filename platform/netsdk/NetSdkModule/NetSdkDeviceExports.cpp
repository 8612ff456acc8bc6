// LAN search, firmware upgrade and the Danale and Ali cloud accounts of the NetSdkModule
// stand-in.

#include "DeviceSession.h"
#include "LanSearchClient.h"
#include "NetSdkContext.h"
#include "NetSdkModule.h"
#include "UpgradeJob.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Firmware files beyond this are no firmware of ours.
constexpr std::streamoff kMaxFirmware_bytes = 64 * 1024 * 1024;
constexpr size_t kLocalAddress_bytes = 16;

// Both upgrade exports end here. A filled firmware text is the image to send; an empty one stands
// for an upgrade the device fetches itself. The result is 1 or 0, not a handle, because the
// callback reports progress by login.
int StartUpgrade(int login, std::string firmware, NetSdkUpgradeCallback callback, void* user)
{
    std::shared_ptr<DeviceSession> session = NetSdkContext::Instance().sessions.Find(login);
    if (!session) {
        SetLastNetSdkError(NETSDK_ERR_INVALID_HANDLE);
        return 0;
    }
    std::shared_ptr<UpgradeJob> job = UpgradeJob::Start(*session, login, std::move(firmware), callback, user);
    if (!job)
        return 0;
    NetSdkContext::Instance().upgrades.Insert(job->Handle(), job);
    return 1;
}

} // namespace

extern "C" {

int NetSdk_Ord32(int login, const char* path, int /*value*/, NetSdkUpgradeCallback callback, void* user,
                 int /*reserved*/)
{
    if (!path)
        return 0;
    // Opening at the end lets tellg give the file size. A failed open becomes -1, so the check
    // below refuses missing, empty and oversized files alike; exactly 64 MiB still passes.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
    if (size <= 0 || size > kMaxFirmware_bytes) {
        SetLastNetSdkError(NETSDK_ERR_DEVICE);
        return 0;
    }
    // The position is still at the end after measuring, so without this the read would get no
    // bytes.
    file.seekg(0);
    std::string firmware(static_cast<size_t>(size), '\0');
    if (!file.read(firmware.data(), size))
        return 0;
    return StartUpgrade(login, std::move(firmware), callback, user);
}

int NetSdk_Ord37(char* buffer, int length, int* returned, int timeout_ms, const char* local_address)
{
    // The length is capped at 16 bytes, so a caller's fixed array without a terminator is not read
    // past that. Null becomes an empty address.
    const std::string address =
        local_address ? std::string(local_address, strnlen(local_address, kLocalAddress_bytes)) : std::string();
    return LanSearchClient::Search(buffer, length, returned, timeout_ms, address) ? 1 : 0;
}

// The answer's text is only tested for being present and is not passed on.
int NetSdk_Ord65(int login, const char* answer, NetSdkUpgradeCallback callback, void* user)
{
    // The device fetches what its upgrade server offers; an empty answer offers nothing.
    if (!answer || !*answer)
        return 0;
    return StartUpgrade(login, std::string(), callback, user);
}

// The parameters of this function and those below are unnamed because nothing reads them; 0 is the
// plain failure result.
int NET_SDK_DanaLoginUser(const char*, const char*, void*)
{
    return 0;
}

int NET_SDK_DanaGetDeviceList(void*, int, int)
{
    return 0;
}

int NET_SDK_AliLoginUser(const char*, const char*, void*)
{
    return 0;
}

int NET_SDK_AliGetDeviceList(void*)
{
    return 0;
}

int NET_SDK_Registered(const char*)
{
    return 0;
}

int NET_SDK_UserRegCheck(const char*, const char*, const char*)
{
    return 0;
}

int NET_SDK_ForgetPwd(const char*)
{
    return 0;
}

int NET_SDK_ForgetPwdCheck(const char*, const char*, const char*)
{
    return 0;
}

int NET_SDK_AddDevice(const char*, const char*)
{
    return 0;
}

int NET_SDK_DecDevice(const char*)
{
    return 0;
}

int NET_SDK_DeviceEdit(const char*, const char*)
{
    return 0;
}

int NET_SDK_DeviceShare(const char*, const char*, const char*, int)
{
    return 0;
}

} // extern "C"
