/*
 * Builds, signs and posts JSON requests, and reads values out of the answers with a type check on
 * each. PostApi wraps the parameters in the envelope from BuildRequestBody, signs that text and
 * sends it. The caller then parses the answer, takes its code with AnswerCode and goes on to copy
 * text into its own record. The readers accept a null object, so lookups can be chained without
 * checks between them.
 */
#include "CorvRequest.h"

#include "CorvHttps.h"
#include "CorvNonce.h"
#include "CorvSettings.h"
#include "CorvSignature.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace corv {
namespace {
constexpr int kIdLength = 32;
} // namespace

std::string BuildRequestBody(cJSON* params, const std::string& iot_token, const std::string& api_ver)
{
    // Owns params once it is added, so both are freed on return.
    JsonPtr envelope(cJSON_CreateObject());
    cJSON* request = cJSON_AddObjectToObject(envelope.get(), "request");
    cJSON_AddStringToObject(request, "apiVer", api_ver.empty() ? "1.0.2" : api_ver.c_str());
    if (!iot_token.empty())
        cJSON_AddStringToObject(request, "iotToken", iot_token.c_str());
    if (params != nullptr)
        cJSON_AddItemToObject(envelope.get(), "params", params);
    cJSON_AddStringToObject(envelope.get(), "id", MakeNonce(kIdLength).c_str());
    cJSON_AddStringToObject(envelope.get(), "version", "1.0");
    char* printed = cJSON_Print(envelope.get());
    std::string body = printed != nullptr ? printed : "";
    cJSON_free(printed);
    return body;
}

int PostApi(const CorvAuthRecord& auth, const char* path, const char* api_ver, cJSON* params, HttpAnswer* answer,
            const CorvCallBound* bound)
{
    // Comes before the time check because building the body is what frees params, also when
    // nothing is sent.
    const std::string body = BuildRequestBody(params, FieldText(auth.iotToken), api_ver);
    CorvSettings settings = LoadCorvSettings();
    if (bound != nullptr) {
        const long left_ms = bound->Left_ms();
        // libcurl takes a time-out of 0 as no limit, so a spent bound must return here and not
        // reach HttpsPost.
        if (left_ms == 0) {
            answer->error = "the call's time bound ran out";
            std::printf("post error, ret=%d\n", -int(CURLE_OPERATION_TIMEDOUT));
            return -int(CURLE_OPERATION_TIMEDOUT);
        }
        // With 10,000 ms set and 2,500 ms left, the transfer gets 2,500.
        settings.timeout_ms = std::min(settings.timeout_ms, left_ms);
    }
    HeaderMap headers;
    // Signs the very text that is posted; a second BuildRequestBody would carry another id.
    SignRequest(path, body, FieldText(auth.appKey), FieldText(auth.appSecret), &headers, false, std::string());
    const std::string url = FieldText(auth.apiBaseUrl) + path;
    const int rc = HttpsPost(url, headers, body, answer, settings);
    if (rc < 0)
        std::printf("post error, ret=%d\n", rc);
    return rc;
}

cJSON* IotIdParams(const char* iotId)
{
    cJSON* params = cJSON_CreateObject();
    cJSON_AddStringToObject(params, "iotId", TextOf(iotId).c_str());
    return params;
}

JsonPtr ParseAnswer(const HttpAnswer& answer)
{
    return JsonPtr(cJSON_ParseWithLength(answer.body.data(), answer.body.size()));
}

bool ReadInt32(const cJSON* object, const char* name, int32_t* value)
{
    const cJSON* member = cJSON_GetObjectItem(object, name);
    if (!cJSON_IsNumber(member))
        return false;
    const double number = member->valuedouble;
    // Written as a negated range so that a NaN fails too. The test has to come before the
    // conversion, which is undefined for a value such as 2147483648.
    if (!(number >= double(INT32_MIN) && number <= double(INT32_MAX)) || std::trunc(number) != number)
        return false;
    *value = int32_t(number);
    return true;
}

bool ReadCode(const cJSON* object, int32_t* code)
{
    return ReadInt32(object, "code", code);
}

// True means that a code was found, not that the call succeeded: an HTTP 503 gives true and 503.
bool AnswerCode(const HttpAnswer& answer, const cJSON* object, int32_t* code)
{
    if (!answer.StatusOk()) {
        *code = int32_t(answer.status);
        return true;
    }
    return ReadCode(object, code);
}

void CopyText(const cJSON* object, const char* name, char* field, size_t field_size)
{
    const cJSON* member = cJSON_GetObjectItem(object, name);
    if (!cJSON_IsString(member) || field_size == 0)
        return;
    // A 10-character text in an 8-byte field keeps its first 7 and the zero.
    const size_t length = strnlen(member->valuestring, field_size - 1);
    std::memcpy(field, member->valuestring, length);
    field[length] = '\0';
}

void ReplaceText(const cJSON* object, const char* name, char* field, size_t field_size)
{
    // Tested before the clearing, so an absent member leaves the old text standing.
    if (!cJSON_IsString(cJSON_GetObjectItem(object, name)))
        return;
    std::memset(field, 0, field_size);
    CopyText(object, name, field, field_size);
}

void ReplaceMessage(const HttpAnswer& answer, const cJSON* object, const char* name, char* field, size_t field_size)
{
    // A 2xx answer without the text changes nothing, since ReplaceText then returns at once.
    if (answer.StatusOk() || cJSON_IsString(cJSON_GetObjectItem(object, name))) {
        ReplaceText(object, name, field, field_size);
        return;
    }
    std::snprintf(field, field_size, "the service answered HTTP status %ld", answer.status);
}

const cJSON* ObjectMember(const cJSON* object, const char* name)
{
    const cJSON* member = cJSON_GetObjectItem(object, name);
    return cJSON_IsObject(member) ? member : nullptr;
}

std::string TextOf(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

} // namespace corv
