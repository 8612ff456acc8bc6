// The account's devices and a gateway's sub-devices, paged 16 at a time, at most 64 requests.

#include "CorvaneGetUrl.h"

#include "CorvRequest.h"

#include <cstdio>
#include <cstring>

using namespace corv;

namespace {

constexpr int kPageSize = 16;
constexpr int kMaxPages = 64;

void ParseDeviceItem(const cJSON* element, CorvDeviceItem* item)
{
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
    if (const cJSON* status = cJSON_GetObjectItem(element, "status"); cJSON_IsNumber(status))
        item->status = status->valueint;
    if (const cJSON* owned = cJSON_GetObjectItem(element, "owned"); cJSON_IsNumber(owned))
        item->owned = owned->valueint;
    CopyText(element, "identityAlias", item->identityAlias, sizeof item->identityAlias);
}

cJSON* PageParams(int page_no)
{
    cJSON* params = cJSON_CreateObject();
    cJSON_AddNumberToObject(params, "pageNo", page_no);
    cJSON_AddNumberToObject(params, "pageSize", kPageSize);
    return params;
}

int TotalOf(const cJSON* data)
{
    const cJSON* total = cJSON_GetObjectItem(data, "total");
    return cJSON_IsNumber(total) ? total->valueint : 0;
}

bool IsGatewayAttached(const cJSON* element)
{
    const cJSON* net_type = cJSON_GetObjectItem(element, "netType");
    return cJSON_IsString(net_type) && std::strcmp(net_type->valuestring, "NET_OTHER") == 0;
}

} // namespace

void Corvane_GetDeviceList(const CorvAuthRecord* auth, CorvDeviceListResult* result)
{
    int page_no = 0;
    int seen = 0;
    int total = 0;
    int stored = 0;
    for (;;) {
        ++page_no;
        std::string response;
        if (PostApi(*auth, "/uc/listBindingByAccount", "1.0.2", PageParams(page_no), &response) < 0) {
            result->code = 0;
            break;
        }
        const JsonPtr root(cJSON_Parse(response.c_str()));
        int32_t code = 0;
        if (ReadCode(root.get(), &code)) {
            result->code = code;
            if (code != 200) {
                total = 0;
            } else {
                const cJSON* data = ObjectMember(root.get(), "data");
                total = TotalOf(data);
                const cJSON* element = nullptr;
                cJSON_ArrayForEach(element, cJSON_GetObjectItem(data, "data"))
                {
                    if (stored >= CORV_DEVICE_LIST_MAX)
                        break;
                    ++seen;
                    if (IsGatewayAttached(element)) {
                        // Listed by the gateway's sub-device list instead.
                        std::printf("sub device\n");
                        continue;
                    }
                    CorvDeviceItem& item = result->items[stored];
                    std::memset(&item, 0, sizeof item);
                    ParseDeviceItem(element, &item);
                    ++stored;
                }
            }
        }
        if (seen >= total || seen >= CORV_DEVICE_LIST_MAX || page_no >= kMaxPages)
            break;
    }
    result->count = stored;
}

void Corvane_GetSubDeviceList(const CorvAuthRecord* auth, const char* gatewayIotId, CorvDeviceListResult* result)
{
    int page_no = 0;
    int stored = 0;
    for (;;) {
        ++page_no;
        cJSON* params = PageParams(page_no);
        cJSON_AddStringToObject(params, "iotId", TextOf(gatewayIotId).c_str());
        std::string response;
        if (PostApi(*auth, "/subdevices/list", "1.0.2", params, &response) < 0) {
            result->code = 0;
            result->count = 0;
            return;
        }
        const JsonPtr root(cJSON_Parse(response.c_str()));
        int32_t code = 0;
        if (ReadCode(root.get(), &code)) {
            result->code = code;
            if (code != 200) {
                result->count = 0;
            } else {
                const cJSON* data = ObjectMember(root.get(), "data");
                result->count = TotalOf(data);
                const cJSON* element = nullptr;
                cJSON_ArrayForEach(element, cJSON_GetObjectItem(data, "data"))
                {
                    if (stored >= CORV_DEVICE_LIST_MAX)
                        break;
                    ParseDeviceItem(element, &result->items[stored]);
                    ++stored;
                }
            }
        }
        if (stored >= result->count || stored >= CORV_DEVICE_LIST_MAX || page_no >= kMaxPages)
            return;
    }
}
