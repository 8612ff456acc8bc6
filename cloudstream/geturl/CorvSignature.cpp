/*
 * Builds the signed header set of a gateway POST. SignRequest draws a nonce and a timestamp,
 * hashes the body, joins these with the path into the string to sign and stores the keyed digest
 * of it as one more header. The values sent must equal the values signed, so each is computed once
 * and used for both.
 */
#include "CorvSignature.h"

#include "CorvBase64.h"
#include "CorvNonce.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <ctime>

namespace corv {

const char kAcceptValue[] = "application/json; charset=utf-8";
const char kJsonContentType[] = "application/octet-stream; charset=utf-8";
const char kFormContentType[] = "application/x-www-form-urlencoded; charset=utf-8";

namespace {
constexpr int kNonceLength = 32;
// Holds the 44 characters of a SHA-256 digest or the 24 of an MD5 digest, with room for the
// terminator.
constexpr size_t kBase64Buffer_bytes = 64;

std::string Base64Text(const unsigned char* data, size_t size_bytes)
{
    // One byte is held back from the encoder, so the zero fill ends the text. A failed encoding
    // gives an empty string.
    char out[kBase64Buffer_bytes] = {};
    if (!Base64Encode(data, size_bytes, out, sizeof out - 1))
        return std::string();
    return out;
}
} // namespace

std::string StringToSign(const std::string& content_md5, const std::string& content_type, const std::string& app_key,
                         const std::string& nonce, const std::string& timestamp, const std::string& path_part)
{
    return "POST\n" + std::string(kAcceptValue) + '\n' + content_md5 + '\n' + content_type + "\n\n" +
           "X-Ca-Key:" + app_key + '\n' + "X-Ca-Nonce:" + nonce + '\n' + "X-Ca-Timestamp:" + timestamp + '\n' +
           path_part;
}

std::string HmacSha256Base64(const std::string& text, const std::string& secret)
{
    unsigned char digest[EVP_MAX_MD_SIZE] = {};
    unsigned int digest_bytes = 0;
    HMAC(EVP_sha256(), secret.data(), int(secret.size()), reinterpret_cast<const unsigned char*>(text.data()),
         text.size(), digest, &digest_bytes);
    return Base64Text(digest, digest_bytes);
}

std::string ContentMd5(const std::string& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE] = {};
    unsigned int digest_bytes = 0;
    EVP_Digest(data.data(), data.size(), digest, &digest_bytes, EVP_md5(), nullptr);
    return Base64Text(digest, digest_bytes);
}

std::string MillisecondTimestamp()
{
    // The clock is read in whole seconds: two requests within one second share a timestamp and
    // differ by their nonce.
    return std::to_string(static_cast<unsigned long long>(std::time(nullptr)) * 1000ULL);
}

void SignRequest(const std::string& path, const std::string& sign_text, const std::string& app_key,
                 const std::string& app_secret, HeaderMap* headers, bool form, const std::string& md5_source)
{
    const std::string content_type = form ? kFormContentType : kJsonContentType;
    const std::string nonce = MakeNonce(kNonceLength);
    const std::string content_md5 = ContentMd5(md5_source.empty() ? sign_text : md5_source);
    const std::string timestamp = MillisecondTimestamp();

    HeaderMap& map = *headers;
    map["X-Ca-Key"] = app_key;
    map["Content-MD5"] = content_md5;
    map["X-Ca-Nonce"] = nonce;
    // Names the signed headers in the same order in which StringToSign writes their lines.
    map["X-Ca-Signature-Headers"] = "X-Ca-Key,X-Ca-Nonce,X-Ca-Timestamp";
    map["Accept"] = kAcceptValue;
    map["Content-Type"] = content_type;
    if (form)
        map["appKey"] = app_key;
    map["X-Ca-Timestamp"] = timestamp;

    // With path "/a" and text "x=1" a form signs "/a?x=1". Otherwise "/a" is signed alone, and the
    // body enters the signature through Content-MD5.
    const std::string path_part = form ? path + "?" + sign_text : path;
    map["X-Ca-Signature"] =
        HmacSha256Base64(StringToSign(content_md5, content_type, app_key, nonce, timestamp, path_part), app_secret);
    map["X-Ca-Version"] = "1";
    map["X-Ca-Signature-Method"] = "HmacSHA256";
}

} // namespace corv
