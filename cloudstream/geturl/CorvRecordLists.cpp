// Recordings kept in the cloud (paged 128 at a time) and on the device's card (one service call).

#include "CorvaneGetUrl.h"

#include "CorvCloudTime.h"
#include "CorvRequest.h"

#include <cstdio>
#include <cstring>
#include <vector>

using namespace corv;

namespace {

constexpr int kCloudPageSize = 128;
constexpr int kMaxQuerySize = 128;
constexpr int kCardAnswer_bytes = 131072;

void ReadNumber(const cJSON* object, const char* name, int32_t* field)
{
    if (const cJSON* member = cJSON_GetObjectItem(object, name); cJSON_IsNumber(member))
        *field = member->valueint;
}

} // namespace

void Corvane_QueryCloudRecordList(const CorvAuthRecord* auth, const char* iotId, const CorvRecordQuery* query,
                                  CorvRecordListResult* result)
{
    result->count = 0;
    for (int page = 0;; ++page) {
        cJSON* params = IotIdParams(iotId);
        cJSON_AddNumberToObject(params, "beginTime", query->beginTime);
        cJSON_AddNumberToObject(params, "endTime", query->endTime);
        cJSON_AddNumberToObject(params, "pageStart", page);
        cJSON_AddNumberToObject(params, "pageSize", kCloudPageSize);
        std::string response;
        if (PostApi(*auth, "/vision/customer/record/query", "2.0.0", params, &response) < 0)
            return;
        const JsonPtr root(cJSON_Parse(response.c_str()));
        int32_t code = 0;
        if (!ReadCode(root.get(), &code))
            return;
        result->code = code;
        if (code != 200)
            return;
        const cJSON* files = cJSON_GetObjectItem(ObjectMember(root.get(), "data"), "recordFileList");
        if (!cJSON_IsArray(files))
            return;
        const int n = cJSON_GetArraySize(files);
        int index = result->count;
        const cJSON* element = nullptr;
        cJSON_ArrayForEach(element, files)
        {
            if (index >= CORV_RECORD_LIST_MAX)
                break;
            CorvRecordItem& item = result->items[index++];
            CopyText(element, "fileName", item.fileName, sizeof item.fileName);
            ReadNumber(element, "recordType", &item.type);
            if (const cJSON* begin = cJSON_GetObjectItem(element, "beginTime"); cJSON_IsString(begin))
                item.beginTime = CloudTimeOf(begin->valuestring);
            if (const cJSON* end = cJSON_GetObjectItem(element, "endTime"); cJSON_IsString(end))
                item.endTime = CloudTimeOf(end->valuestring);
        }
        result->count = result->count + n < CORV_RECORD_LIST_MAX ? result->count + n : CORV_RECORD_LIST_MAX;
        if (n < kCloudPageSize || result->count >= CORV_RECORD_LIST_MAX)
            return;
    }
}

void Corvane_QueryRecordList(const CorvAuthRecord* auth, const char* iotId, const CorvRecordQuery* query,
                             CorvRecordListResult* result)
{
    const JsonPtr args(cJSON_CreateObject());
    cJSON_AddNumberToObject(args.get(), "BeginTime", query->beginTime);
    cJSON_AddNumberToObject(args.get(), "EndTime", query->endTime);
    cJSON_AddNumberToObject(args.get(), "Type", query->type);
    cJSON_AddNumberToObject(args.get(), "QuerySize",
                            query->querySize < kMaxQuerySize ? query->querySize : kMaxQuerySize);
    char* printed = cJSON_Print(args.get());
    const std::string args_text = printed != nullptr ? printed : "";
    cJSON_free(printed);

    std::vector<char> answer(kCardAnswer_bytes, '\0');
    const bool sent = Corvane_ThingService(auth, iotId, "QueryRecordTimeList", args_text.c_str(), answer.data(),
                                           kCardAnswer_bytes - 1);
    result->count = 0;
    if (!sent) {
        std::printf("post error\n");
        result->code = 400;
        return;
    }
    const JsonPtr root(cJSON_Parse(answer.data()));
    int32_t code = 0;
    if (!ReadCode(root.get(), &code))
        return;
    result->code = code;
    if (code != 200) {
        ReplaceText(root.get(), "message", result->message, sizeof result->message);
        return;
    }
    const cJSON* times = cJSON_GetObjectItem(ObjectMember(root.get(), "data"), "TimeList");
    const int n = cJSON_GetArraySize(times);
    result->count = n < CORV_RECORD_LIST_MAX ? n : CORV_RECORD_LIST_MAX;
    int index = 0;
    const cJSON* element = nullptr;
    cJSON_ArrayForEach(element, times)
    {
        if (index >= result->count)
            break;
        CorvRecordItem& item = result->items[index++];
        ReadNumber(element, "Type", &item.type);
        ReadNumber(element, "BeginTime", &item.beginTime);
        ReadNumber(element, "EndTime", &item.endTime);
    }
}
