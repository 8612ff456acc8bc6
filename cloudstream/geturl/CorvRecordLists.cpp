// Recordings kept in the cloud (paged 128 at a time within the list's bound, ending at a page
// that adds no recording) and on the device's card (one service call).

#include "CorvaneGetUrl.h"

#include "CorvCallBound.h"
#include "CorvCloudTime.h"
#include "CorvRequest.h"
#include "CorvThingCalls.h"

#include <cstdio>
#include <cstring>

using namespace corv;

namespace {

constexpr int kCloudPageSize = 128;
constexpr int kMaxQuerySize = 128;

// The named array member; null for anything else.
const cJSON* ArrayMember(const cJSON* object, const char* name)
{
    const cJSON* member = cJSON_GetObjectItem(object, name);
    return cJSON_IsArray(member) ? member : nullptr;
}

} // namespace

// Asks for page 0, 1, 2 and so on and appends each page's recordings to the caller's list. An
// early return keeps the recordings of the pages before it; code is that of the last answer that
// gave one.
void Corvane_QueryCloudRecordList(const CorvAuthRecord* auth, const char* iotId, const CorvRecordQuery* query,
                                  CorvRecordListResult* result)
{
    result->count = 0;
    int stored = 0;
    // Made once, ahead of the loop, so all pages draw on one time allowance and PostApi gives each
    // transfer only what is left.
    const CorvCallBound bound(CORVANE_LIST_BOUND_MS);
    for (int page = 0;; ++page) {
        // Built anew for each page, since PostApi consumes it.
        cJSON* params = IotIdParams(iotId);
        cJSON_AddNumberToObject(params, "beginTime", query->beginTime);
        cJSON_AddNumberToObject(params, "endTime", query->endTime);
        cJSON_AddNumberToObject(params, "pageStart", page);
        cJSON_AddNumberToObject(params, "pageSize", kCloudPageSize);
        HttpAnswer answer;
        if (PostApi(*auth, "/vision/customer/record/query", "2.0.0", params, &answer, &bound) < 0)
            return;
        const JsonPtr root = ParseAnswer(answer);
        int32_t code = 0;
        if (!AnswerCode(answer, root.get(), &code))
            return;
        result->code = code;
        if (code != 200)
            return;
        const cJSON* files = ArrayMember(ObjectMember(root.get(), "data"), "recordFileList");
        if (files == nullptr)
            return;
        const int n = cJSON_GetArraySize(files);
        const int stored_before = stored;
        const cJSON* element = nullptr;
        cJSON_ArrayForEach(element, files)
        {
            if (stored >= CORV_RECORD_LIST_MAX)
                break;
            if (!cJSON_IsObject(element))
                continue; // no recording
            CorvRecordItem& item = result->items[stored++];
            // Clears what the caller's array held before, so a member the answer lacks reads as
            // zero or empty text.
            std::memset(&item, 0, sizeof item);
            CopyText(element, "fileName", item.fileName, sizeof item.fileName);
            ReadInt32(element, "recordType", &item.type);
            if (const cJSON* begin = cJSON_GetObjectItem(element, "beginTime"); cJSON_IsString(begin))
                item.beginTime = CloudTimeOf(begin->valuestring);
            if (const cJSON* end = cJSON_GetObjectItem(element, "endTime"); cJSON_IsString(end))
                item.endTime = CloudTimeOf(end->valuestring);
        }
        result->count = stored;
        // A page short of 128 is the last: 300 recordings come as 128, 128 and 44 if the list has
        // room. With 256 the third page is empty and ends the loop. The first test also stops at a
        // full page holding no objects, which would otherwise lead to another request.
        if (stored == stored_before || n < kCloudPageSize || stored >= CORV_RECORD_LIST_MAX)
            return;
    }
}

// Unlike the cloud list, there is no paging: what one call returns is the whole result. A failed
// post is reported as code 400, and a path that stores nothing leaves count at 0.
void Corvane_QueryRecordList(const CorvAuthRecord* auth, const char* iotId, const CorvRecordQuery* query,
                             CorvRecordListResult* result)
{
    cJSON* args = cJSON_CreateObject();
    cJSON_AddNumberToObject(args, "BeginTime", query->beginTime);
    cJSON_AddNumberToObject(args, "EndTime", query->endTime);
    cJSON_AddNumberToObject(args, "Type", query->type);
    // A request for 500 is sent as 128, one for 50 as it is.
    cJSON_AddNumberToObject(args, "QuerySize", query->querySize < kMaxQuerySize ? query->querySize : kMaxQuerySize);

    HttpAnswer answer;
    const int rc = InvokeService(*auth, iotId, "QueryRecordTimeList", args, &answer);
    result->count = 0;
    if (rc < 0) {
        std::printf("post error\n");
        result->code = 400;
        return;
    }
    const JsonPtr root = ParseAnswer(answer);
    int32_t code = 0;
    if (!AnswerCode(answer, root.get(), &code))
        return;
    result->code = code;
    if (code != 200) {
        ReplaceMessage(answer, root.get(), "message", result->message, sizeof result->message);
        return;
    }
    // Without TimeList the loop runs zero times, leaving an empty list with code 200.
    const cJSON* times = ArrayMember(ObjectMember(root.get(), "data"), "TimeList");
    int stored = 0;
    const cJSON* element = nullptr;
    cJSON_ArrayForEach(element, times)
    {
        if (stored >= CORV_RECORD_LIST_MAX)
            break;
        if (!cJSON_IsObject(element))
            continue; // no recording
        CorvRecordItem& item = result->items[stored++];
        std::memset(&item, 0, sizeof item);
        ReadInt32(element, "Type", &item.type);
        // The card's times are numbers, where the cloud's are text; a value ReadInt32 rejects
        // stays 0 from the clearing above.
        ReadInt32(element, "BeginTime", &item.beginTime);
        ReadInt32(element, "EndTime", &item.endTime);
    }
    result->count = stored;
}
