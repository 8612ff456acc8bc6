// The account's devices and a gateway's sub-devices, paged 16 at a time, at most 64 requests
// within the list's bound, ending at a page that adds no device.

#include "CorvaneGetUrl.h"

#include "CorvCallBound.h"
#include "CorvRequest.h"

#include <cstdio>
#include <cstring>

using namespace corv;

namespace {

constexpr int kPageSize = 16;
constexpr int kMaxPages = 64;

// Fills a cleared item: a member the element lacks leaves its field empty.
void ParseDeviceItem(const cJSON* element, CorvDeviceItem* item)
{
    std::memset(item, 0, sizeof *item);
    CopyText(element, "identityId", item->identityId, sizeof item->identityId);
    CopyText(element, "iotId", item->iotId, sizeof item->iotId);
    CopyText(element, "productKey", item->productKey, sizeof item->productKey);
    CopyText(element, "deviceName", item->deviceName, sizeof item->deviceName);
    CopyText(element, "productName", item->productName, sizeof item->productName);
    CopyText(element, "productModel", item->productModel, sizeof item->productModel);
    CopyText(element, "nickName", item->nickName, sizeof item->nickName);
    CopyText(element, "netType", item->netType, sizeof item->netType);
    CopyText(element, "thingType", item->thingType, sizeof item->thingType);
    CopyText(element, "nodeType", item->nodeType, sizeof item->nodeType);
    ReadInt32(element, "status", &item->status);
    ReadInt32(element, "owned", &item->owned);
    CopyText(element, "identityAlias", item->identityAlias, sizeof item->identityAlias);
}

// Builds a fresh object for each request; both lists hand it to PostApi and do not touch it
// afterwards.
cJSON* PageParams(int page_no)
{
    cJSON* params = cJSON_CreateObject();
    cJSON_AddNumberToObject(params, "pageNo", page_no);
    cJSON_AddNumberToObject(params, "pageSize", kPageSize);
    return params;
}

// The service's "total": how many pages to ask for, never how many devices the caller gets.
int TotalOf(const cJSON* data)
{
    int32_t total = 0;
    ReadInt32(data, "total", &total);
    return total;
}

// The page's "data" array; null for anything else.
const cJSON* PageItems(const cJSON* data)
{
    const cJSON* items = cJSON_GetObjectItem(data, "data");
    return cJSON_IsArray(items) ? items : nullptr;
}

// A missing or non-string netType counts as not attached, so such a device stays in the account's
// list.
bool IsGatewayAttached(const cJSON* element)
{
    const cJSON* net_type = cJSON_GetObjectItem(element, "netType");
    return cJSON_IsString(net_type) && std::strcmp(net_type->valuestring, "NET_OTHER") == 0;
}

} // namespace

// Keeps two counts: seen covers the entries the service returned and drives the paging, stored
// covers the devices written to result and becomes its count. They differ when entries are
// skipped, so stored is never above seen.
void Corvane_GetDeviceList(const CorvAuthRecord* auth, CorvDeviceListResult* result)
{
    int page_no = 0;
    int seen = 0;
    int total = 0;
    int stored = 0;
    // One bound is shared by the requests of all pages, so it is created outside the loop.
    const CorvCallBound bound(CORVANE_LIST_BOUND_MS);
    for (;;) {
        ++page_no;
        const int seen_before = seen;
        HttpAnswer answer;
        // A failed request sets code 0 but keeps the devices of earlier pages, as count is still
        // set after the loop.
        if (PostApi(*auth, "/uc/listBindingByAccount", "1.0.2", PageParams(page_no), &answer, &bound) < 0) {
            result->code = 0;
            break;
        }
        const JsonPtr root = ParseAnswer(answer);
        int32_t code = 0;
        if (AnswerCode(answer, root.get(), &code)) {
            result->code = code;
            if (code != 200) {
                // With total at 0 the check at the end of the loop stops the paging; devices
                // already stored stay in the result beside the failing code.
                total = 0;
            } else {
                const cJSON* data = ObjectMember(root.get(), "data");
                total = TotalOf(data);
                const cJSON* element = nullptr;
                // PageItems may give null, which the macro walks as an empty array.
                cJSON_ArrayForEach(element, PageItems(data))
                {
                    if (stored >= CORV_DEVICE_LIST_MAX)
                        break;
                    // Counted before the entry is filtered: a page of 16 gateway-attached devices
                    // stores nothing, yet seen moves from 0 to 16 and the next page is still
                    // requested.
                    ++seen;
                    if (!cJSON_IsObject(element))
                        continue; // no device
                    if (IsGatewayAttached(element)) {
                        // Listed by the gateway's sub-device list instead.
                        std::printf("sub device\n");
                        continue;
                    }
                    ParseDeviceItem(element, &result->items[stored]);
                    ++stored;
                }
            }
        }
        // With a total of 20, page 1 brings seen to 16 and page 2 to 20, which ends the loop. An
        // answer without a usable code leaves seen unchanged and ends it as well.
        if (seen == seen_before || seen >= total || seen >= CORV_DEVICE_LIST_MAX || page_no >= kMaxPages)
            break;
    }
    result->count = stored;
}

// Pages like the account's list but keeps every object element, so stored alone measures progress.
// Unlike there, a failed request or a code other than 200 on a later page discards the whole list
// by setting count to 0.
void Corvane_GetSubDeviceList(const CorvAuthRecord* auth, const char* gatewayIotId, CorvDeviceListResult* result)
{
    int page_no = 0;
    int total = 0;
    int stored = 0;
    const CorvCallBound bound(CORVANE_LIST_BOUND_MS);
    for (;;) {
        ++page_no;
        const int stored_before = stored;
        cJSON* params = PageParams(page_no);
        cJSON_AddStringToObject(params, "iotId", TextOf(gatewayIotId).c_str());
        HttpAnswer answer;
        if (PostApi(*auth, "/subdevices/list", "1.0.2", params, &answer, &bound) < 0) {
            result->code = 0;
            result->count = 0;
            return;
        }
        const JsonPtr root = ParseAnswer(answer);
        int32_t code = 0;
        if (AnswerCode(answer, root.get(), &code)) {
            result->code = code;
            if (code != 200) {
                result->count = 0;
                return;
            }
            const cJSON* data = ObjectMember(root.get(), "data");
            total = TotalOf(data);
            const cJSON* element = nullptr;
            cJSON_ArrayForEach(element, PageItems(data))
            {
                // Checked before each write, so a page larger than the room left cannot run past
                // the end of items.
                if (stored >= CORV_DEVICE_LIST_MAX)
                    break;
                if (!cJSON_IsObject(element))
                    continue; // no device
                ParseDeviceItem(element, &result->items[stored]);
                ++stored;
            }
        }
        // The first test ends the loop on an empty or unreadable page, even while total promises
        // more; the devices stored so far are then still returned.
        if (stored == stored_before || stored >= total || stored >= CORV_DEVICE_LIST_MAX || page_no >= kMaxPages)
            break;
    }
    result->count = stored;
}
