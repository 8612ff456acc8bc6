#pragma once

#include "CorvSignature.h"

#include <string>

namespace corv {

struct CorvSettings;

// One HTTPS POST with the headers in map order; the answer's body is appended to response
// whatever the HTTP status. The peer and its host name are verified against the settings' CA
// file (or the system store); only https is allowed and redirects are not followed.
// Returns 0, or the libcurl error negated (a time-out gives -28). Runs on the caller's thread.
int HttpsPost(const std::string& url, const HeaderMap& headers, const std::string& body, std::string* response,
              const CorvSettings& settings);

} // namespace corv
