#include "HlsDownload.h"

#include "PullLogTag.h"
#include "SdkIniFile.h"
#include "SdkLog.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>

namespace {

constexpr long kConnectTimeout_ms = 10000;
constexpr long kLowSpeed_bytesPerSecond = 512;
constexpr long kLowSpeedTime_s = 15;
constexpr size_t kKeyBytes = 16;
// Redirects followed, from one server to another or in a circle, before the transfer fails.
constexpr long kRedirects = 5;

std::once_flag g_curlInit;

struct Sink
{
    std::string* body;
    size_t cap_bytes;
    bool overCap;
};

size_t Append(char* data, size_t size, size_t count, void* target)
{
    auto* sink = static_cast<Sink*>(target);
    const size_t bytes = size * count;
    if (sink->body->size() + bytes > sink->cap_bytes) {
        sink->overCap = true;
        return 0; // ends the transfer
    }
    sink->body->append(data, bytes);
    return bytes;
}

// Whether the last answer's body is sent in chunks, whose last one says where it ends. The
// answers before it (redirects, interim answers) each begin with a status line.
struct Framing
{
    bool chunked = false;
};

size_t ReadHeader(char* data, size_t size, size_t count, void* target)
{
    auto* framing = static_cast<Framing*>(target);
    const size_t bytes = size * count;
    std::string line(data, bytes);
    std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return std::tolower(c); });
    if (line.compare(0, 5, "http/") == 0)
        framing->chunked = false;
    else if (line.compare(0, 18, "transfer-encoding:") == 0 && line.find("chunked") != std::string::npos)
        framing->chunked = true;
    return bytes;
}

bool Stopped(const std::atomic<bool>* stop)
{
    return stop && stop->load();
}

// The transfer, its stop flag looked at every kHlsStopCheck_ms, also while the server is silent
// (the easy interface's progress callback may wait a second and more then).
CURLcode Perform(CURL* curl, const std::atomic<bool>* stop)
{
    CURLM* multi = curl_multi_init();
    if (multi == nullptr)
        return CURLE_OUT_OF_MEMORY;
    CURLcode result = CURLE_OK;
    if (curl_multi_add_handle(multi, curl) != CURLM_OK) {
        curl_multi_cleanup(multi);
        return CURLE_FAILED_INIT;
    }
    int running = 1;
    while (running > 0) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0)
            break;
        if (Stopped(stop)) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(kHlsStopCheck_ms), nullptr);
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl && result == CURLE_OK)
            result = message->data.result;
    }
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    return result;
}

} // namespace

size_t HlsDownload(const std::string& url, HlsDownloadMode mode, size_t cap_bytes, std::string& body,
                   const std::atomic<bool>* stop, HlsTransfer* transfer)
{
    HlsTransfer ignored;
    HlsTransfer& result = transfer ? *transfer : ignored;
    result.why.clear();
    result.endKnown = false;
    result.url.clear();
    body.clear();
    std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_ALL); });
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        result.why = "no transfer could be made";
        return 0;
    }
    const std::string cut = url.substr(0, url.find('\r'));
    const std::string caFile = SdkReadCorvaneIni().Path("CaFile");
    Sink sink{&body, cap_bytes, false};
    Framing framing;
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, cut.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kRedirects);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT,
                     "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:13.0) Gecko/20100101 Firefox/13.0.1");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeout_ms);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeed_bytesPerSecond);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kLowSpeedTime_s);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, std::max(result.total_ms, 1L));
    // An error page is not a segment.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &ReadHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &framing);
    const CURLcode code = Perform(curl, stop);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    long version = 0;
    curl_easy_getinfo(curl, CURLINFO_HTTP_VERSION, &version);
    long redirects = 0;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_COUNT, &redirects);
    char* effective = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
    result.url = redirects > 0 && effective ? effective : cut;
    curl_easy_cleanup(curl);
    if (code == CURLE_PARTIAL_FILE)
        result.why = "cut off after " + std::to_string(body.size()) + " bytes" +
                     (length >= 0 ? " of " + std::to_string(length) : std::string());
    else if (code != CURLE_OK)
        result.why = sink.overCap       ? "over " + std::to_string(cap_bytes) + " bytes"
                     : error[0] != '\0' ? error
                                        : curl_easy_strerror(code);
    else if (status < 200 || status > 299)
        result.why = "answered " + std::to_string(status);
    else if (body.empty())
        result.why = "an empty body";
    if (!result.why.empty()) {
        SdkLog(3, kPullLogTag, "curl_easy_perform() failed: %s: %s", result.why.c_str(), cut.c_str());
        body.clear();
        return 0;
    }
    // HTTP/2 and later frame every body.
    result.endKnown = length >= 0 || framing.chunked || version >= CURL_HTTP_VERSION_2_0;
    if (mode == HlsDownloadMode::Key) {
        if (body.size() < kKeyBytes) {
            result.why = "a key of under 16 bytes";
            body.clear();
            return 0;
        }
        body.resize(kKeyBytes);
    }
    return body.size();
}
