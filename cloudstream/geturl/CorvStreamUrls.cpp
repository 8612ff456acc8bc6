// The four stream-URL operations: one signed request each, the answer's "data" into the
// caller's CorvLiveUrlResult.

#include "CorvaneGetUrl.h"

#include "CorvBase64.h"
#include "CorvRequest.h"

#include <cstring>

using namespace corv;

namespace {

// Where an operation finds its URL and keys inside "data"; the live query reads more.
struct UrlAnswer
{
    // Member of "data" that holds the URL; null for the live query, whose branch names its members
    // itself.
    const char* urlMember = nullptr;
    // Object inside "data" that holds "iv" and "key"; null skips the key step.
    const char* keyMember = nullptr;
    bool live = false;
};

// Copies the first 16 decoded bytes of a Base64 text member; a refused text leaves zeros.
void DecodeKeyField(const cJSON* keys, const char* name, uint8_t* field)
{
    // A missing or non-text member returns early and leaves the caller's field as it was, unlike a
    // text that fails to decode.
    const cJSON* member = cJSON_GetObjectItem(keys, name);
    if (!cJSON_IsString(member))
        return;
    uint8_t decoded[32] = {};
    Base64Decode(member->valuestring, std::strlen(member->valuestring), decoded);
    // Copies 16 bytes whatever the decoded length; a shorter key is filled up with zeros from the
    // cleared buffer.
    std::memcpy(field, decoded, 16);
}

// Turns the names in the list into the typeList bits: ["Relay", "NAT"] gives 1 + 4 = 5. Unknown
// names and entries that are not text add nothing, and a missing list gives 0.
int TypeListBits(const cJSON* list)
{
    int bits = 0;
    if (!cJSON_IsArray(list))
        return bits;
    const cJSON* element = nullptr;
    cJSON_ArrayForEach(element, list)
    {
        if (!cJSON_IsString(element))
            continue;
        if (std::strcmp(element->valuestring, "Relay") == 0)
            bits += 1;
        else if (std::strcmp(element->valuestring, "Direct") == 0)
            bits += 2;
        else if (std::strcmp(element->valuestring, "NAT") == 0)
            bits += 4;
    }
    return bits;
}

// Common path of the four exports: posts params, stores the answer's code, and takes the URL and
// keys out of "data" only when that code is 200. members tells it which names to look for.
void RequestUrl(const CorvAuthRecord* auth, const char* path, const char* api_ver, cJSON* params,
                const UrlAnswer& members, CorvLiveUrlResult* result)
{
    HttpAnswer answer;
    // A failed post sets code 0 and leaves the rest of the result as the caller passed it.
    if (PostApi(*auth, path, api_ver, params, &answer) < 0) {
        result->code = 0;
        return;
    }
    const JsonPtr root = ParseAnswer(answer);
    int32_t code = 0;
    // Without a usable code the result stays as the caller passed it, code included.
    if (!AnswerCode(answer, root.get(), &code))
        return;
    result->code = code;
    const cJSON* data = ObjectMember(root.get(), "data");
    if (code == 200 && data != nullptr) {
        if (members.live) {
            // Both members go to url. relayUrl is copied second, so it replaces path when the
            // answer has both.
            CopyText(data, "path", result->url, sizeof result->url);
            CopyText(data, "relayUrl", result->url, sizeof result->url);
            CopyText(data, "stunUrl", result->stunUrl, sizeof result->stunUrl);
            CopyText(data, "signalUrl", result->signalUrl, sizeof result->signalUrl);
        } else {
            CopyText(data, members.urlMember, result->url, sizeof result->url);
        }
        if (members.keyMember != nullptr) {
            if (const cJSON* keys = cJSON_GetObjectItem(data, members.keyMember); keys != nullptr) {
                DecodeKeyField(keys, "iv", result->iv);
                DecodeKeyField(keys, "key", result->key);
            }
        }
        if (members.live)
            result->typeList = TypeListBits(cJSON_GetObjectItem(data, "typeList"));
    }
    // Only the live query reports the texts of a refusal; the other operations leave message and
    // localizedMsg alone.
    if (code != 200 && members.live) {
        ReplaceMessage(answer, root.get(), "message", result->message, sizeof result->message);
        ReplaceText(root.get(), "localizedMsg", result->localizedMsg, sizeof result->localizedMsg);
    }
}

} // namespace

void Corvane_GetLiveUrl(const CorvAuthRecord* auth, const char* iotId, CorvLiveUrlResult* result)
{
    cJSON* params = IotIdParams(iotId);
    cJSON_AddTrueToObject(params, "forceIFrame");
    cJSON_AddTrueToObject(params, "relayEncrypted");
    RequestUrl(auth, "/vision/customer/stream/query", "2.0.0", params, {nullptr, "relayDecryptKey", true}, result);
}

void Corvane_GetTalkUrl(const CorvAuthRecord* auth, const char* iotId, CorvLiveUrlResult* result)
{
    RequestUrl(auth, "/vision/customer/voice/intercom/start", "2.0.1", IotIdParams(iotId), {"url", "cryptoKey", false},
               result);
}

void Corvane_GetCloudVodUrl(const CorvAuthRecord* auth, const char* iotId, const char* fileName,
                            CorvLiveUrlResult* result)
{
    cJSON* params = IotIdParams(iotId);
    cJSON_AddStringToObject(params, "fileName", TextOf(fileName).c_str());
    // No key member is named, so iv and key keep the caller's values.
    RequestUrl(auth, "/vision/customer/vod/getbyfilename", "2.0.0", params, {"vodUrl", nullptr, false}, result);
}

// Asks for an encrypted stream, which is why the answer's "decryptKey" is read into iv and key.
void Corvane_GetLocalVodUrl(const CorvAuthRecord* auth, const char* iotId, int32_t beginTime, int32_t endTime,
                            int32_t seekTimeMs, CorvLiveUrlResult* result)
{
    cJSON* params = IotIdParams(iotId);
    cJSON_AddTrueToObject(params, "encrypted");
    cJSON_AddNumberToObject(params, "beginTime", beginTime);
    cJSON_AddNumberToObject(params, "endTime", endTime);
    // Integer division truncates toward zero: -1999 ms is -1 s.
    cJSON_AddNumberToObject(params, "seekTime", seekTimeMs / 1000);
    RequestUrl(auth, "/vision/customer/vod/localfile/getbytime", "2.0.0", params, {"vodUrl", "decryptKey", false},
               result);
}
