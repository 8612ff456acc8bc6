// The account session: login, IoT token, the puller's own device identity and the MQTT link.
#include "CStreamMdl.h"
#include "CorvanePullStream.h"
#include "PullLogTag.h"
#include "SdkLog.h"

#include <cstring>
#include <string>

namespace {

// A field filled to its last byte has no terminating zero, so the length is bounded by the array:
// 32 characters in a char[32] give a string of 32, with no read beyond it.
template <size_t N>
std::string TextOf(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// Cuts longer text to N - 1 characters without telling the caller. Up to N - 1 characters of from
// are read, so it must contain a zero or be at least that long.
template <size_t N, size_t M>
void CopyText(char (&to)[N], const char (&from)[M])
{
    strncpy(to, from, N - 1);
    to[N - 1] = '\0';
}

} // namespace

extern "C" bool Corv_Stream_CreateSessionByAuth(CorvSessionRecord* session)
{
    CStreamMdl& registry = *CStreamMdl::GetInstance();
    if (!session)
        return false;
    CorvAuthRecord record;
    memset(&record, 0, sizeof(record));
    CopyText(record.appKey, session->appKey);
    CopyText(record.appSecret, session->appSecret);
    CopyText(record.apiBaseUrl, session->apiBaseUrl);
    CopyText(record.loginId, session->loginId);
    CopyText(record.password, session->password);

    Corvane_GetOAToken(&record);
    // Code 1 from the login means go on to the token exchange, which must then set 200. With
    // another code the exchange is skipped and the login's code reaches the caller.
    if (record.code == 1)
        Corvane_GetIotToken(&record);
    session->code = record.code;
    if (record.code != 200) {
        memset(session->message, 0, sizeof(session->message));
        CopyText(session->message, record.message);
        return false;
    }
    CorvAuthInfo info;
    info.appKey = TextOf(record.appKey);
    info.appSecret = TextOf(record.appSecret);
    info.apiBaseUrl = TextOf(record.apiBaseUrl);
    info.iotToken = TextOf(record.iotToken);
    info.refreshToken = TextOf(record.refreshToken);
    registry.SetAuthInfo(info);

    CorvAepAuthRecord aep;
    memset(&aep, 0, sizeof(aep));
    // These point into the caller's session, which must therefore stay unchanged during
    // Corvane_AEPAuth.
    aep.appKey = session->appKey;
    aep.appSecret = session->appSecret;
    Corvane_AEPAuth(&aep);
    if (aep.code != 200) {
        SdkLog(3, kPullLogTag, "device authorisation refused, code=%d: no MQTT link", aep.code);
        // Still a success: the authentication data is already stored, so only the MQTT link is
        // absent.
        return true;
    }
    registry.StartMqtt(TextOf(aep.productKey), TextOf(aep.deviceName), TextOf(aep.deviceSecret));
    return true;
}
