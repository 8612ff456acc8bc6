// Device property and service calls: the answer text passes through to the caller unchanged.

#include "CorvThingCalls.h"

#include "CorvRequest.h"

#include <cstdio>
#include <cstring>

using namespace corv;

namespace {

// out receives at most out_size bytes; a shorter answer is followed by zeros up to out_size.
void CopyAnswer(const std::string& answer, char* out, int out_size)
{
    if (out == nullptr || out_size <= 0)
        return;
    const size_t size = size_t(out_size);
    const size_t copied = answer.size() < size ? answer.size() : size;
    std::memcpy(out, answer.data(), copied);
    std::memset(out + copied, 0, size - copied);
}

// An answer with an HTTP error status is handed on all the same, for its message, but is no
// success whatever its text says.
bool Call(const CorvAuthRecord* auth, const char* path, cJSON* params, char* out, int out_size)
{
    HttpAnswer answer;
    if (PostApi(*auth, path, "1.0.2", params, &answer) < 0)
        return false;
    CopyAnswer(answer.body, out, out_size);
    return answer.StatusOk();
}

cJSON* ServiceParams(const char* iotId, const char* identifier, cJSON* args)
{
    cJSON* params = IotIdParams(iotId);
    cJSON_AddStringToObject(params, "identifier", TextOf(identifier).c_str());
    cJSON_AddItemToObject(params, "args", args);
    return params;
}

// The caller's JSON text, parsed; null (and the message) when it is not JSON.
cJSON* ParsedArgument(const char* json)
{
    cJSON* value = cJSON_Parse(TextOf(json).c_str());
    if (value == nullptr)
        std::printf("cjson_param parse error\n");
    return value;
}

} // namespace

int corv::InvokeService(const CorvAuthRecord& auth, const char* iotId, const char* identifier, cJSON* args,
                        HttpAnswer* answer)
{
    return PostApi(auth, "/thing/service/invoke", "1.0.2", ServiceParams(iotId, identifier, args), answer);
}

bool Corvane_ThingSetProperty(const CorvAuthRecord* auth, const char* iotId, const char* itemsJson, char* out,
                              int outSize)
{
    cJSON* items = ParsedArgument(itemsJson);
    if (items == nullptr)
        return false;
    cJSON* params = IotIdParams(iotId);
    cJSON_AddItemToObject(params, "items", items);
    return Call(auth, "/thing/properties/set", params, out, outSize);
}

bool Corvane_ThingGetProperty(const CorvAuthRecord* auth, const char* iotId, char* out, int outSize)
{
    return Call(auth, "/thing/properties/get", IotIdParams(iotId), out, outSize);
}

bool Corvane_ThingSetExtProperty(const CorvAuthRecord* auth, const char* iotId, const char* dataKey,
                                 const char* dataValue, char* out, int outSize)
{
    cJSON* params = IotIdParams(iotId);
    cJSON_AddStringToObject(params, "dataKey", TextOf(dataKey).c_str());
    cJSON_AddStringToObject(params, "dataValue", TextOf(dataValue).c_str());
    return Call(auth, "/thing/extended/property/set", params, out, outSize);
}

bool Corvane_ThingGetExtProperty(const CorvAuthRecord* auth, const char* iotId, const char* dataKey, char* out,
                                 int outSize)
{
    cJSON* params = IotIdParams(iotId);
    cJSON_AddStringToObject(params, "dataKey", TextOf(dataKey).c_str());
    return Call(auth, "/thing/extended/property/get", params, out, outSize);
}

bool Corvane_ThingService(const CorvAuthRecord* auth, const char* iotId, const char* identifier, const char* argsJson,
                          char* out, int outSize)
{
    cJSON* args = ParsedArgument(argsJson);
    if (args == nullptr)
        return false;
    return Call(auth, "/thing/service/invoke", ServiceParams(iotId, identifier, args), out, outSize);
}
