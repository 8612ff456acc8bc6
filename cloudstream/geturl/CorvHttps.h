#pragma once

#include "CorvSignature.h"

#include <cstddef>
#include <string>

namespace corv {

struct CorvSettings;

// The most an answer may hold. The largest the services send (a page of 128 cloud recordings) is
// tens of kilobytes; the bound keeps a hostile or broken server from growing the caller's
// process, since the body and its parsed form are both held in memory.
constexpr size_t kMaxAnswer_bytes = 512 * 1024;

// Result of an answer refused for its size (libcurl's "file size exceeded", negated).
constexpr int kAnswerTooLarge = -63;

// What one post brought back.
struct HttpAnswer
{
    long status = 0;   // the HTTP status line's code; 0 when no answer came
    std::string body;  // at most kMaxAnswer_bytes
    std::string error; // why the post failed, for the caller's message; empty on success

    // A 2xx status: only then may the body be taken for what it says.
    bool StatusOk() const { return status >= 200 && status <= 299; }
};

// One HTTPS POST with the headers in map order. The peer and its host name are verified against
// the settings' CA file (or the system store); only https is allowed and redirects are not
// followed. An answer larger than kMaxAnswer_bytes is refused as it arrives (by its announced
// length, or once that much has come) and returns kAnswerTooLarge.
// Returns 0, or the libcurl error negated (a time-out gives -28). Runs on the caller's thread.
int HttpsPost(const std::string& url, const HeaderMap& headers, const std::string& body, HttpAnswer* answer,
              const CorvSettings& settings);

} // namespace corv
