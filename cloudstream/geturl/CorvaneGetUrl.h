#pragma once

// libCorvaneGetUrl.so: the cloud API client of the cloud-streaming SDK. Every export runs on
// the caller's thread and blocks until the answer or the transfer time-out (10 s by default; a
// list that pages, until its own bound, CORVANE_LIST_BOUND_MS, below);
// the library starts no threads and keeps no pointer to a record after returning.
//
// Answers: one larger than 512 KiB is refused as it arrives and counts as a failed post ("code"
// 0 where the operation sets one). An answer whose HTTP status is not 2xx is a failure whatever
// its body says: the operation's "code" is then that status (its "message" the body's, or one
// naming the status). A "code" or other number is taken only when it is a whole number within
// 32 bits ("code":1.9 is no code).
//
// Deployment settings come from "Corvane.ini" beside the library, or from the file named by
// the environment variable CORVANE_INI (see CorvSettings.h).

#include <stdbool.h>
#include <stdint.h>

#define CORVANE_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// The account and application credentials and the session of one caller (872 bytes).
typedef struct CorvAuthRecord
{
    char appKey[32];
    char appSecret[64];
    char apiBaseUrl[128];
    char authCode[64];
    uint8_t useRefresh;
    char loginId[64];
    char password[64];
    int32_t code;
    char identityId[64];
    char iotToken[64];
    char refreshToken[64];
    char message[256];
} CorvAuthRecord;

// The result of the four stream-URL operations (6700 bytes). Typelist bits: 1 relay,
// 2 direct, 4 NAT.
typedef struct CorvLiveUrlResult
{
    uint8_t reserved[4];
    int32_t code;
    char url[2048];
    char signalUrl[2048];
    char stunUrl[2048];
    int32_t typeList;
    uint8_t key[16];
    uint8_t iv[16];
    char message[256];
    char localizedMsg[256];
} CorvLiveUrlResult;

// One device of an account or behind a gateway (536 bytes).
typedef struct CorvDeviceItem
{
    char identityId[64];
    char iotId[64];
    char productKey[32];
    char deviceName[64];
    char productName[64];
    char productModel[64];
    char nickName[64];
    char netType[16];
    char thingType[16];
    char nodeType[16];
    int32_t status;
    int32_t owned;
    char identityAlias[64];
} CorvDeviceItem;

enum { CORV_DEVICE_LIST_MAX = 1024, CORV_RECORD_LIST_MAX = 512 };

// count is the number of items filled, from items[0]: 0..CORV_DEVICE_LIST_MAX, whatever "total"
// the service claims, so items[0..count) may always be read.
typedef struct CorvDeviceListResult
{
    int32_t code;
    int32_t count;
    CorvDeviceItem items[CORV_DEVICE_LIST_MAX];
} CorvDeviceListResult;

// The query of both record lists (16 bytes); times are seconds since 1970-01-01 UTC.
typedef struct CorvRecordQuery
{
    int32_t beginTime;
    int32_t endTime;
    int32_t type;
    int32_t querySize;
} CorvRecordQuery;

typedef struct CorvRecordItem
{
    char fileName[260];
    int32_t type;
    int32_t beginTime;
    int32_t endTime;
} CorvRecordItem;

// The result of both record lists (139528 bytes). count is the number of items filled, from
// items[0]: 0..CORV_RECORD_LIST_MAX.
typedef struct CorvRecordListResult
{
    int32_t code;
    int32_t count;
    CorvRecordItem items[CORV_RECORD_LIST_MAX];
    char message[256];
} CorvRecordListResult;

// The application authentication's record: two caller-owned texts in, the MQTT identity out.
typedef struct CorvAepAuthRecord
{
    const char* appKey;
    const char* appSecret;
    int32_t code;
    char deviceName[64];
    char deviceSecret[64];
    char productKey[64];
    uint8_t reserved[4];
} CorvAepAuthRecord;

// Stream URLs.
CORVANE_API void Corvane_GetLiveUrl(const CorvAuthRecord* auth, const char* iotId, CorvLiveUrlResult* result);
CORVANE_API void Corvane_GetTalkUrl(const CorvAuthRecord* auth, const char* iotId, CorvLiveUrlResult* result);
CORVANE_API void Corvane_GetCloudVodUrl(const CorvAuthRecord* auth, const char* iotId, const char* fileName,
                                        CorvLiveUrlResult* result);
CORVANE_API void Corvane_GetLocalVodUrl(const CorvAuthRecord* auth, const char* iotId, int32_t beginTime,
                                        int32_t endTime, int32_t seekTimeMs, CorvLiveUrlResult* result);

// Device properties and services: the answer text goes to out (outSize bytes, no terminator
// when it fills them). False when nothing could be sent or no answer came (out untouched), or
// when the answer came with an HTTP error status (its text still in out, for its message).
CORVANE_API bool Corvane_ThingSetProperty(const CorvAuthRecord* auth, const char* iotId, const char* itemsJson,
                                          char* out, int outSize);
CORVANE_API bool Corvane_ThingGetProperty(const CorvAuthRecord* auth, const char* iotId, char* out, int outSize);
CORVANE_API bool Corvane_ThingSetExtProperty(const CorvAuthRecord* auth, const char* iotId, const char* dataKey,
                                             const char* dataValue, char* out, int outSize);
CORVANE_API bool Corvane_ThingGetExtProperty(const CorvAuthRecord* auth, const char* iotId, const char* dataKey,
                                             char* out, int outSize);
CORVANE_API bool Corvane_ThingService(const CorvAuthRecord* auth, const char* iotId, const char* identifier,
                                      const char* argsJson, char* out, int outSize);

// Login, session token and the MQTT identity. When no answer comes, message says why.
CORVANE_API void Corvane_GetOAToken(CorvAuthRecord* auth);
CORVANE_API void Corvane_GetIotToken(CorvAuthRecord* auth);
CORVANE_API bool Corvane_AEPAuth(CorvAepAuthRecord* record);
CORVANE_API bool Corvane_GetGUID(int32_t unused, char* dst, int32_t dstSize);
CORVANE_API void Corvane_P2PUpStream(void* unused);

// Lists; the caller clears the result and reads code and count (see the records above). Each item
// is cleared before it is filled: a field the service leaves out is empty or 0. The lists that
// page (devices, sub-devices, cloud recordings) return within CORVANE_LIST_BOUND_MS in all,
// however slowly each page comes: a page's transfer gets at most what is left of it, and a list
// that runs out of it ends as when a post fails (the device lists set "code" 0, the sub-device
// list counting 0; the cloud recordings keep "code" and what was stored). Paging also ends at a
// page that adds no item.
#define CORVANE_LIST_BOUND_MS 30000
CORVANE_API void Corvane_GetDeviceList(const CorvAuthRecord* auth, CorvDeviceListResult* result);
CORVANE_API void Corvane_GetSubDeviceList(const CorvAuthRecord* auth, const char* gatewayIotId,
                                          CorvDeviceListResult* result);
CORVANE_API void Corvane_QueryRecordList(const CorvAuthRecord* auth, const char* iotId, const CorvRecordQuery* query,
                                         CorvRecordListResult* result);
CORVANE_API void Corvane_QueryCloudRecordList(const CorvAuthRecord* auth, const char* iotId,
                                              const CorvRecordQuery* query, CorvRecordListResult* result);

#ifdef __cplusplus
}

#include <cstddef>

static_assert(sizeof(bool) == 1, "bool results are one byte");
static_assert(sizeof(CorvAuthRecord) == 872, "CorvAuthRecord layout");
static_assert(offsetof(CorvAuthRecord, useRefresh) == 288 && offsetof(CorvAuthRecord, loginId) == 289 &&
                  offsetof(CorvAuthRecord, code) == 420 && offsetof(CorvAuthRecord, iotToken) == 488 &&
                  offsetof(CorvAuthRecord, message) == 616,
              "CorvAuthRecord offsets");
static_assert(sizeof(CorvLiveUrlResult) == 6700, "CorvLiveUrlResult layout");
static_assert(offsetof(CorvLiveUrlResult, typeList) == 6152 && offsetof(CorvLiveUrlResult, key) == 6156 &&
                  offsetof(CorvLiveUrlResult, iv) == 6172 && offsetof(CorvLiveUrlResult, message) == 6188 &&
                  offsetof(CorvLiveUrlResult, localizedMsg) == 6444,
              "CorvLiveUrlResult offsets");
static_assert(sizeof(CorvDeviceItem) == 536, "CorvDeviceItem layout");
static_assert(offsetof(CorvDeviceItem, status) == 464 && offsetof(CorvDeviceItem, identityAlias) == 472,
              "CorvDeviceItem offsets");
static_assert(sizeof(CorvDeviceListResult) == 8 + 1024 * 536, "CorvDeviceListResult layout");
static_assert(sizeof(CorvRecordQuery) == 16, "CorvRecordQuery layout");
static_assert(sizeof(CorvRecordItem) == 272 && offsetof(CorvRecordItem, type) == 260, "CorvRecordItem layout");
static_assert(sizeof(CorvRecordListResult) == 139528 && offsetof(CorvRecordListResult, message) == 139272,
              "CorvRecordListResult layout");
static_assert(offsetof(CorvAepAuthRecord, code) == 16 && offsetof(CorvAepAuthRecord, productKey) == 148,
              "CorvAepAuthRecord keeps field order with natural alignment");
#endif
