// The puller's exports that ask the cloud first: live view, talk, recordings, and the cloud API
// calls made with the account's authentication data.
#include "CStreamMdl.h"
#include "CloudAuthRecord.h"
#include "CorvanePullStream.h"
#include "PullLogTag.h"
#include "SdkLog.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

CStreamMdl& Registry()
{
    return *CStreamMdl::GetInstance();
}

// The length is bounded by the array, so a url field filled to its end without a terminator is not
// read past.
std::string UrlOf(const CorvLiveUrlResult& result)
{
    return std::string(result.url, strnlen(result.url, sizeof(result.url)));
}

// The P2P service of a live answer: the session after "&session=" in the signal URL, host, port
// and key from "host:port?key=..." in the STUN URL; what the texts lack stays zero.
CorvP2PServerRecord P2pServerOf(const CorvLiveUrlResult& result)
{
    CorvP2PServerRecord server;
    // sscanf leaves a target untouched when its part of the text does not match, so this zeroing
    // is what makes missing fields read as empty.
    memset(&server, 0, sizeof(server));
    const std::string signal(result.signalUrl, strnlen(result.signalUrl, sizeof(result.signalUrl)));
    const std::string stun(result.stunUrl, strnlen(result.stunUrl, sizeof(result.stunUrl)));
    // Skips everything up to the first '&', which must be followed directly by "session=":
    // "x?a=1&session=abc" gives "abc", while "x?a=1&b=2&session=abc" gives nothing. The width of
    // 127 excludes the terminator that sscanf adds.
    sscanf(signal.c_str(), "%*[^&]&session=%127s", server.session);
    int port = 0;
    // "host:3478?key=k1" gives "host", 3478 and "k1". Scanning stops at the first mismatch, so a
    // text without a port yields no key either.
    sscanf(stun.c_str(), "%63[^:]:%d?key=%31s", server.host, &port, server.key);
    server.port = port;
    return server;
}

} // namespace

extern "C" {

// Opens a live view and returns what p2pOpen returns, or 0 when the cloud answers with anything
// but 200. Of the calls here that open a stream, this one alone passes on the P2P server data and
// reports a 401 through the registry.
int Corv_Stream_RealPlay(const char* iotId, unsigned long window)
{
    const CorvAuthRecord auth = CloudAuthRecord(Registry());
    SdkLog(2, kPullLogTag, "Corv_Stream_RealPlay");
    CorvLiveUrlResult result;
    // If the cloud call fills in nothing, the code stays 0 and no stream is opened.
    memset(&result, 0, sizeof(result));
    Corvane_GetLiveUrl(&auth, iotId, &result);
    const std::string url = UrlOf(result);
    SdkLog(2, kPullLogTag, "after Corvane_GetLiveUrl, outCode=%d, url=%s", result.code, url.c_str());
    if (result.code == 200) {
        const CorvP2PServerRecord server = P2pServerOf(result);
        return Registry().p2pOpen(iotId, &server, url.c_str(), true, result.iv, result.key, 1, window);
    }
    if (result.code == 401) {
        SdkLog(4, kPullLogTag, "!Auth Error");
        // The length is capped one below the array size, and the message is passed together with
        // it.
        const int len = static_cast<int>(strnlen(result.message, sizeof(result.message) - 1));
        Registry().RaiseAuthFailed(result.message, len);
    }
    return 0;
}

// Opens the talk stream with plain open and a window of 0. A refusal, 401 included, shows only as
// the return value 0.
int Corv_Stream_Talk(const char* iotId)
{
    const CorvAuthRecord auth = CloudAuthRecord(Registry());
    CorvLiveUrlResult result;
    memset(&result, 0, sizeof(result));
    Corvane_GetTalkUrl(&auth, iotId, &result);
    if (result.code != 200)
        return 0;
    // The temporary string lives until open returns, so the pointer is valid only during that
    // call.
    return Registry().open(UrlOf(result).c_str(), true, result.iv, result.key, 1, 0);
}

// Asks for a recording between beginTime and endTime and opens it like a talk stream, but with the
// caller's window. Any code but 200 returns 0.
int Corv_Stream_LocalVod(const char* iotId, int beginTime, int endTime, int seekTimeMs, unsigned long window)
{
    const CorvAuthRecord auth = CloudAuthRecord(Registry());
    CorvLiveUrlResult result;
    memset(&result, 0, sizeof(result));
    Corvane_GetLocalVodUrl(&auth, iotId, beginTime, endTime, seekTimeMs, &result);
    const std::string url = UrlOf(result);
    SdkLog(2, kPullLogTag, "Corvane_GetLocalVodUrl, outCode=%d, url=%s", result.code, url.c_str());
    if (result.code != 200)
        return 0;
    return Registry().open(url.c_str(), true, result.iv, result.key, 0, window);
}

// Opens no stream: it hands the recording's URL to the caller. The return value is 0 whatever
// happened, so success has to be read from outCode. A URL of urlSize - 1 characters or more leaves
// the buffer's last byte as it was, so the caller must zero it beforehand.
int Corv_Stream_CloudVod(const char* iotId, const char* fileName, int* outCode, char* outUrl, int urlSize)
{
    const CorvAuthRecord auth = CloudAuthRecord(Registry());
    SdkLog(2, kPullLogTag, "Corv_Stream_Clound_Vod_Play");
    CorvLiveUrlResult result;
    memset(&result, 0, sizeof(result));
    Corvane_GetCloudVodUrl(&auth, iotId, fileName, &result);
    const std::string url = UrlOf(result);
    SdkLog(2, kPullLogTag, "after Corvane_GetCloudVodUrl, outCode=%d, url=%s", result.code, url.c_str());
    // Both outputs are optional, and the code is stored for failures too.
    if (outCode)
        *outCode = result.code;
    // The last byte of the caller's buffer is left for its terminator.
    if (outUrl && urlSize > 1)
        strncpy(outUrl, url.c_str(), static_cast<size_t>(urlSize) - 1);
    return 0;
}

// The return value is true whatever the cloud answered; the outcome can only be learned from
// outList.
bool Corv_Stream_GetDeviceList(CorvDeviceListResult* outList)
{
    const CorvAuthRecord auth = CloudAuthRecord(Registry());
    Corvane_GetDeviceList(&auth, outList);
    return true;
}

// As with the device list, true says nothing about the outcome.
bool Corv_Stream_GetSubDeviceList(const char* gatewayIotId, CorvDeviceListResult* outList)
{
    const CorvAuthRecord auth = CloudAuthRecord(Registry());
    Corvane_GetSubDeviceList(&auth, gatewayIotId, outList);
    return true;
}

// With no return value, outList is the only way a failure can reach the caller.
void Corv_Stream_QueryRecordList(const char* iotId, const CorvRecordQuery* query, CorvRecordListResult* outList)
{
    const CorvAuthRecord auth = CloudAuthRecord(Registry());
    Corvane_QueryRecordList(&auth, iotId, query, outList);
}

void Corv_Stream_QueryCloudRecordList(const char* iotId, const CorvRecordQuery* query, CorvRecordListResult* outList)
{
    const CorvAuthRecord auth = CloudAuthRecord(Registry());
    Corvane_QueryCloudRecordList(&auth, iotId, query, outList);
}

// Unlike the list calls, the property and service calls return the cloud call's own verdict, with
// the answer going to out, limited by outSize.
bool Corv_Stream_ThingSetProperty(const char* iotId, const char* itemsJson, char* out, int outSize)
{
    const CorvAuthRecord auth = CloudAuthRecord(Registry());
    return Corvane_ThingSetProperty(&auth, iotId, itemsJson, out, outSize);
}

bool Corv_Stream_ThingSetExtProperty(const char* iotId, const char* dataKey, const char* dataValue, char* out,
                                     int outSize)
{
    const CorvAuthRecord auth = CloudAuthRecord(Registry());
    return Corvane_ThingSetExtProperty(&auth, iotId, dataKey, dataValue, out, outSize);
}

bool Corv_Stream_ThingGetProperty(const char* iotId, char* out, int outSize)
{
    const CorvAuthRecord auth = CloudAuthRecord(Registry());
    return Corvane_ThingGetProperty(&auth, iotId, out, outSize);
}

bool Corv_Stream_ThingGetExtProperty(const char* iotId, const char* dataKey, char* out, int outSize)
{
    const CorvAuthRecord auth = CloudAuthRecord(Registry());
    return Corvane_ThingGetExtProperty(&auth, iotId, dataKey, out, outSize);
}

bool Corv_Stream_ThingService(const char* iotId, const char* identifier, const char* argsJson, char* out,
                              int outSize)
{
    const CorvAuthRecord auth = CloudAuthRecord(Registry());
    return Corvane_ThingService(&auth, iotId, identifier, argsJson, out, outSize);
}

} // extern "C"
