#pragma once

#include <map>
#include <string>

namespace corv {

// Header name to value, in byte-wise ascending order of the names: the order they are sent in.
using HeaderMap = std::map<std::string, std::string>;

extern const char kAcceptValue[];
extern const char kJsonContentType[];
extern const char kFormContentType[];

// The gateway's string to sign: "POST", Accept, Content-MD5, Content-Type, an empty line (no
// date is signed), the three X-Ca- headers and the path part, joined by line feeds.
std::string StringToSign(const std::string& content_md5, const std::string& content_type, const std::string& app_key,
                         const std::string& nonce, const std::string& timestamp, const std::string& path_part);

// Base64 of the HMAC-SHA256 of text keyed with secret (44 characters).
std::string HmacSha256Base64(const std::string& text, const std::string& secret);

// Base64 of the MD5 digest of data (24 characters).
std::string ContentMd5(const std::string& data);

// Fills headers with the signed gateway headers for a POST to path. sign_text is the body as
// signed; a form post signs "path?sign_text" and adds the "appKey" header. Content-MD5 is
// taken over md5_source when it is not empty, else over sign_text.
void SignRequest(const std::string& path, const std::string& sign_text, const std::string& app_key,
                 const std::string& app_secret, HeaderMap* headers, bool form, const std::string& md5_source);

// Seconds since 1970-01-01 UTC times 1000, in decimal.
std::string MillisecondTimestamp();

} // namespace corv
