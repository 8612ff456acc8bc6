#include "CorvHttps.h"

#include "CorvSettings.h"

#include <curl/curl.h>

#include <cstdio>
#include <mutex>

namespace corv {
namespace {

std::once_flag g_curlInit;

size_t AppendBlock(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

} // namespace

int HttpsPost(const std::string& url, const HeaderMap& headers, const std::string& body, std::string* response,
              const CorvSettings& settings)
{
    std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_ALL); });
    CURL* curl = curl_easy_init();
    if (curl == nullptr)
        return 0;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, settings.caFile.c_str());
    // Several callers may post at once: time-outs must not use signals.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, settings.timeout_ms);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_slist* lines = nullptr;
    for (const auto& [name, value] : headers)
        lines = curl_slist_append(lines, (name + ": " + value).c_str());
    if (lines != nullptr)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, lines);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendBlock);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, response);

    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK)
        std::fprintf(stderr, "curl_easy_perform() failed: %s\n", curl_easy_strerror(result));
    curl_easy_cleanup(curl);
    curl_slist_free_all(lines);
    return result == CURLE_OK ? 0 : -int(result);
}

} // namespace corv
