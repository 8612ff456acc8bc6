#pragma once

#include <cstddef>
#include <cstdint>

// The list entries the network SDK's cloud functions fill in, as the client reads them. Texts
// are zero-terminated unless they fill their field.

// One device of a Danale account (BRAV_GetDeviceList).
struct DanaleDeviceEntry
{
    char szCloudId[64];
    char szName[128];
    int32_t nDevType;
};

// One device of an Ali account (BRAV_GetAliDeviceList).
struct AliDeviceEntry
{
    char szCloudId[64];
    char szName[64];
    int32_t nDevType;
};

// Kinds of a maker's-cloud entry.
enum NyEntryType { kNyGroup = 0, kNyCloudDevice = 1, kNyAddressDevice = 100 };

// One entry of a maker's-cloud account or group (BRAV_GetNyDevList).
struct NyCloudEntry
{
    char byReserved[24];
    int32_t nEntryType; // NyEntryType
    char szName[128];   // a group's name is also its id for the next request
    char szAddress[40]; // cloud id or address
    char szUserName[64];
    char szPassWord[64];
};

// One device of the cloud state query (BRAV_ZQ_GerDevState).
struct CloudStateEntry
{
    char szCloudId[64];
    int32_t nOnline;
};

static_assert(sizeof(DanaleDeviceEntry) == 196 && offsetof(DanaleDeviceEntry, nDevType) == 192);
static_assert(sizeof(AliDeviceEntry) == 132 && offsetof(AliDeviceEntry, nDevType) == 128);
static_assert(sizeof(NyCloudEntry) == 324 && offsetof(NyCloudEntry, nEntryType) == 24);
static_assert(offsetof(NyCloudEntry, szName) == 28 && offsetof(NyCloudEntry, szAddress) == 156);
static_assert(offsetof(NyCloudEntry, szUserName) == 196 && offsetof(NyCloudEntry, szPassWord) == 260);
static_assert(sizeof(CloudStateEntry) == 68);
