// Session token, application authentication and the identifier helpers.

#include "CorvaneGetUrl.h"

#include "CorvHttps.h"
#include "CorvNonce.h"
#include "CorvRequest.h"
#include "CorvSettings.h"
#include "CorvSignature.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdio>
#include <cstring>

using namespace corv;

namespace {

constexpr char kAepPath[] = "/app/aepauth/handle";
constexpr int kClientIdLength = 16;
constexpr int kDeviceSnLength = 32;
constexpr int kGuidLength = 32;

// SHA-1 gives 20 bytes, so the result is 40 lower-case digits.
std::string HmacSha1Hex(const std::string& text, const std::string& secret)
{
    unsigned char digest[EVP_MAX_MD_SIZE] = {};
    unsigned int digest_bytes = 0;
    HMAC(EVP_sha1(), secret.data(), int(secret.size()), reinterpret_cast<const unsigned char*>(text.data()),
         text.size(), digest, &digest_bytes);
    std::string hex;
    char pair[3] = {};
    for (unsigned int i = 0; i < digest_bytes; ++i) {
        // The width of two keeps a leading zero: byte 10 becomes "0a".
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

} // namespace

// Exchanges the login's authCode, or the stored refreshToken when useRefresh is set, for a
// session. The new iotToken goes into the record, from which PostApi puts it into later requests.
// Code stays as it was when the post fails or the answer gives no code.
void Corvane_GetIotToken(CorvAuthRecord* auth)
{
    const bool refresh = auth->useRefresh != 0;
    cJSON* params = cJSON_CreateObject();
    if (refresh) {
        cJSON_AddStringToObject(params, "refreshToken", FieldText(auth->refreshToken).c_str());
    } else {
        cJSON_AddStringToObject(params, "authCode", FieldText(auth->authCode).c_str());
        cJSON_AddStringToObject(params, "accountType", "OA_TOKEN");
    }
    const char* path = refresh ? "/user/account/session/refresh" : "/user/account/session/createbyauthcode";
    HttpAnswer answer;
    // An iotToken already in the record travels in the envelope, even on a refresh.
    if (PostApi(*auth, path, "1.0.0", params, &answer) < 0) {
        std::snprintf(auth->message, sizeof auth->message, "no answer from the cloud: %s", answer.error.c_str());
        return;
    }
    const JsonPtr root = ParseAnswer(answer);
    int32_t code = 0;
    if (!AnswerCode(answer, root.get(), &code))
        return;
    auth->code = code;
    if (code == 200) {
        const cJSON* data = ObjectMember(root.get(), "data");
        // CopyText leaves a field alone when the answer lacks it. A new refreshToken overwrites
        // the old one, so the next refresh sends the newer.
        CopyText(data, "identityId", auth->identityId, sizeof auth->identityId);
        CopyText(data, "iotToken", auth->iotToken, sizeof auth->iotToken);
        CopyText(data, "refreshToken", auth->refreshToken, sizeof auth->refreshToken);
    } else {
        ReplaceMessage(answer, root.get(), "message", auth->message, sizeof auth->message);
    }
}

// Obtains a device's name, secret and product key with an application's key and secret. It posts
// by itself because PostApi takes its base URL from a CorvAuthRecord, while this one comes from
// the settings. The return value is true on every path; the outcome shows in record->code, which
// is untouched when no code came.
bool Corvane_AEPAuth(CorvAepAuthRecord* record)
{
    const std::string app_key = TextOf(record->appKey);
    const std::string app_secret = TextOf(record->appSecret);
    const std::string client_id = MakeNonce(kClientIdLength);
    const std::string device_sn = MakeNonce(kDeviceSnLength);
    const std::string timestamp = MillisecondTimestamp();
    // Names and values are joined without separators, in alphabetical order of the names. The same
    // client_id, device_sn and timestamp must go into authInfo below, so each is made once and
    // kept.
    const std::string sign = HmacSha1Hex(
        "appKey" + app_key + "clientId" + client_id + "deviceSn" + device_sn + "timestamp" + timestamp, app_secret);

    cJSON* params = cJSON_CreateObject();
    cJSON* auth_info = cJSON_AddObjectToObject(params, "authInfo");
    cJSON_AddStringToObject(auth_info, "deviceSn", device_sn.c_str());
    cJSON_AddStringToObject(auth_info, "sign", sign.c_str());
    cJSON_AddStringToObject(auth_info, "clientId", client_id.c_str());
    cJSON_AddStringToObject(auth_info, "timestamp", timestamp.c_str());
    // No session token is used here, and the empty one makes BuildRequestBody leave iotToken out.
    const std::string body = BuildRequestBody(params, std::string(), "1.0.3");
    HeaderMap headers;
    SignRequest(kAepPath, body, app_key, app_secret, &headers, false, std::string());

    const CorvSettings settings = LoadCorvSettings();
    HttpAnswer answer;
    const int rc = HttpsPost(settings.aepBaseUrl + kAepPath, headers, body, &answer, settings);
    if (rc < 0) {
        std::printf("post error, ret=%d\n", rc);
        return true;
    }
    const JsonPtr root = ParseAnswer(answer);
    int32_t code = 0;
    if (!AnswerCode(answer, root.get(), &code))
        return true;
    record->code = code;
    const cJSON* data = ObjectMember(root.get(), "data");
    if (code == 200 && data != nullptr) {
        CopyText(data, "deviceSecret", record->deviceSecret, sizeof record->deviceSecret);
        CopyText(data, "deviceName", record->deviceName, sizeof record->deviceName);
        CopyText(data, "productKey", record->productKey, sizeof record->productKey);
    }
    return true;
}

// The text is made of up to 32 letters and digits, with no dashes. A null dst or a size of 1 or
// less leaves the buffer alone and still returns true.
bool Corvane_GetGUID(int32_t /*unused*/, char* dst, int32_t dstSize)
{
    if (dst == nullptr || dstSize <= 1)
        return true;
    const std::string guid = MakeNonce(kGuidLength);
    const size_t room = size_t(dstSize) - 1;
    // With dstSize 17 only the first 16 characters are copied.
    const size_t copied = guid.size() < room ? guid.size() : room;
    std::memcpy(dst, guid.data(), copied);
    std::memset(dst + copied, 0, room - copied);
    return true;
}

void Corvane_P2PUpStream(void* /*unused*/)
{
}
