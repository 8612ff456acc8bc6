/*
 * Sends one HTTPS POST through libcurl and collects the answer under a fixed size bound. HttpsPost
 * sets up a fresh handle for each call, and libcurl hands the arriving body to AppendBlock, which
 * fills the caller's HttpAnswer through a Receiver on the stack. The one state shared between
 * calls is the flag behind libcurl's global setup. A failure comes back as a negated libcurl code
 * with a text in the answer.
 */
#include "CorvHttps.h"

#include "CorvSettings.h"

#include <curl/curl.h>

#include <cstdio>
#include <mutex>

namespace corv {
namespace {

std::once_flag g_curlInit;

struct Receiver
{
    std::string* body = nullptr;
    bool too_large = false;
};

size_t AppendBlock(char* data, size_t size, size_t count, void* target)
{
    auto* receiver = static_cast<Receiver*>(target);
    const size_t block_bytes = size * count;
    // The body never exceeds the bound, so the subtraction cannot wrap, provided the caller passes
    // in an empty body. With 524,000 bytes held, a block of 288 still fits and one of 289 ends the
    // transfer.
    if (block_bytes > kMaxAnswer_bytes - receiver->body->size()) {
        receiver->too_large = true;
        return 0; // libcurl ends the transfer
    }
    receiver->body->append(data, block_bytes);
    return block_bytes;
}

} // namespace

int HttpsPost(const std::string& url, const HeaderMap& headers, const std::string& body, HttpAnswer* answer,
              const CorvSettings& settings)
{
    std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_ALL); });
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        answer->error = curl_easy_strerror(CURLE_FAILED_INIT);
        return -int(CURLE_FAILED_INIT);
    }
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
    // An announced length over the bound is refused before the body comes.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kMaxAnswer_bytes));
    // libcurl keeps only the pointer, so body must outlive the transfer.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_slist* lines = nullptr;
    for (const auto& [name, value] : headers)
        lines = curl_slist_append(lines, (name + ": " + value).c_str());
    if (lines != nullptr)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, lines);
    Receiver receiver{&answer->body, false};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendBlock);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &receiver);

    CURLcode result = curl_easy_perform(curl);
    // The refused block makes libcurl report a write error; the flag turns it into the size error,
    // so both ways of refusing return -63.
    if (receiver.too_large)
        result = CURLE_FILESIZE_EXCEEDED;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer->status);
    if (result == CURLE_FILESIZE_EXCEEDED) {
        answer->error = "the answer is larger than " + std::to_string(kMaxAnswer_bytes) + " bytes";
        answer->body.clear();
        answer->body.shrink_to_fit();
    } else if (result != CURLE_OK) {
        answer->error = curl_easy_strerror(result);
    }
    if (result != CURLE_OK)
        std::fprintf(stderr, "curl_easy_perform() failed: %s\n", answer->error.c_str());
    curl_easy_cleanup(curl);
    curl_slist_free_all(lines);
    return result == CURLE_OK ? 0 : -int(result);
}

} // namespace corv
