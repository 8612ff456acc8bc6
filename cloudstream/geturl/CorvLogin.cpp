// Account login at the account-login service: the library's one form post.

#include "CorvLogin.h"

#include "CorvBase64.h"
#include "CorvHttps.h"
#include "CorvRequest.h"
#include "CorvSettings.h"
#include "CorvSignature.h"

#include <openssl/decoder.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace corv {
namespace {

constexpr char kLoginPath[] = "/api/prd/login.json";
// Bounds both the cipher and its Base64 text: a 2048-bit key gives 256 bytes, hence 344
// characters.
constexpr size_t kCipherBuffer_bytes = 512;

struct PkeyDeleter
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxDeleter
{
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
struct BioDeleter
{
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct DecoderDeleter
{
    void operator()(OSSL_DECODER_CTX* context) const { OSSL_DECODER_CTX_free(context); }
};

// Picks the parser by the block header the file starts with. A missing or empty file, another
// header or text ahead of it, and a key that is not RSA all give null.
std::unique_ptr<EVP_PKEY, PkeyDeleter> ReadPublicKey(const std::string& pem_path)
{
    std::ifstream file(pem_path, std::ios::binary);
    const std::string pem((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The BIO reads pem in place without copying it, so pem has to be declared first and destroyed
    // last.
    const std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.data(), int(pem.size())));
    if (!bio)
        return nullptr;
    EVP_PKEY* key = nullptr;
    if (pem.rfind("-----BEGIN PUBLIC KEY-----", 0) == 0) {
        key = PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr);
    } else if (pem.rfind("-----BEGIN RSA PUBLIC KEY-----", 0) == 0) {
        // PEM_read_bio_PUBKEY does not take a bare PKCS#1 block, hence the decoder.
        const std::unique_ptr<OSSL_DECODER_CTX, DecoderDeleter> decoder(
            OSSL_DECODER_CTX_new_for_pkey(&key, "PEM", nullptr, "RSA", EVP_PKEY_PUBLIC_KEY, nullptr, nullptr));
        if (decoder && OSSL_DECODER_from_bio(decoder.get(), bio.get()) != 1)
            key = nullptr;
    }
    std::unique_ptr<EVP_PKEY, PkeyDeleter> owned(key);
    // A PUBLIC KEY block can hold other kinds, such as an elliptic-curve key, which the PKCS#1
    // padding set later could not use.
    if (owned && !EVP_PKEY_is_a(owned.get(), "RSA"))
        owned.reset();
    return owned;
}

// The caller takes over the returned object. cJSON keeps members in the order they are added, so
// appKey sits between the two tables in the printed text, and it does not merge equal names, so
// netType is printed twice.
cJSON* RiskControlInfo(const std::string& app_key)
{
    static const char* const kFixed[][2] = {
        {"appVersion", "2"},
        {"netType", "wifi"},
        {"utdid", ""},
        {"umidToken", ""},
        {"locale", "zh_CN"},
        {"deviceId", "123456789"},
        {"platform", "windows"},
        {"netType", "wifi"},
        {"scene", "PWD_LOGIN_SCENE"},
        {"openaccountVersion", "3.4.0.27"},
        {"appAuthToken", ""},
        {"platformVersion", "12.2"},
        {"sdkVersion", "3.4.0.27"},
    };
    cJSON* info = cJSON_CreateObject();
    for (const auto& member : kFixed)
        cJSON_AddStringToObject(info, member[0], member[1]);
    cJSON_AddStringToObject(info, "appKey", app_key.c_str());
    static const char* const kTail[][2] = {
        {"model", "win7"},      {"USE_H5_NC", "true"},          {"platformName", "windows"},
        {"brand", "microsoft"}, {"USE_OA_PWD_ENCRYPT", "true"},
    };
    for (const auto& member : kTail)
        cJSON_AddStringToObject(info, member[0], member[1]);
    return info;
}

void SetMessage(CorvAuthRecord* auth, const char* text)
{
    std::snprintf(auth->message, sizeof auth->message, "%s", text);
}

} // namespace

std::string UrlEncode(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size() * 3);
    for (const char c : text) {
        // As a signed char, a byte above 127 would be negative and the shift below would index
        // outside kHex.
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '_' || byte == '.' || byte == '~') {
            encoded.push_back(c);
        } else if (byte == ' ') {
            encoded.push_back('+');
        } else {
            encoded.push_back('%');
            // The high half comes first: '{' is 0x7B, so it becomes %7B.
            encoded.push_back(kHex[byte >> 4]);
            encoded.push_back(kHex[byte & 15]);
        }
    }
    return encoded;
}

// The padding takes at least 11 bytes, so a 2048-bit key encrypts at most 245 bytes of text and a
// longer one fails. It is also random, so the same text gives a different result on each call.
std::string RsaEncryptBase64(const std::string& text, const std::string& pem_path)
{
    const std::unique_ptr<EVP_PKEY, PkeyDeleter> key = ReadPublicKey(pem_path);
    if (!key)
        return std::string();
    const std::unique_ptr<EVP_PKEY_CTX, PkeyCtxDeleter> context(EVP_PKEY_CTX_new(key.get(), nullptr));
    unsigned char cipher[kCipherBuffer_bytes] = {};
    size_t cipher_bytes = sizeof cipher;
    if (!context || EVP_PKEY_encrypt_init(context.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_encrypt(context.get(), cipher, &cipher_bytes, reinterpret_cast<const unsigned char*>(text.data()),
                         text.size()) != 1)
        return std::string();
    char encoded[kCipherBuffer_bytes] = {};
    // The last byte is held back and stays zero, so encoded ends as a C string.
    if (!Base64Encode(cipher, cipher_bytes, encoded, sizeof encoded - 1))
        return std::string();
    return encoded;
}

} // namespace corv

using namespace corv;

// Encrypts the password, posts the login form and stores the two tokens in the record, where
// Corvane_GetIotToken reads them. Code 1 is success; code stays 0 when the encryption fails, the
// post fails or the answer gives no code.
void Corvane_GetOAToken(CorvAuthRecord* auth)
{
    const CorvSettings settings = LoadCorvSettings();
    const std::string password = RsaEncryptBase64(FieldText(auth->password), settings.loginPublicKeyFile);
    auth->code = 0;
    if (password.empty()) {
        // A login with an empty password would only be refused; the key setting is what is wrong.
        SetMessage(auth, "the password cannot be encrypted: check LoginPublicKeyFile in Corvane.ini");
        return;
    }
    const std::string app_key = FieldText(auth->appKey);
    const JsonPtr login(cJSON_CreateObject());
    cJSON_AddStringToObject(login.get(), "loginId", FieldText(auth->loginId).c_str());
    cJSON_AddStringToObject(login.get(), "password", password.c_str());
    // The login object owns the risk information from here and frees it with itself.
    cJSON_AddItemToObject(login.get(), "riskControlInfo", RiskControlInfo(app_key));
    char* printed = cJSON_Print(login.get());
    const std::string login_text = printed != nullptr ? printed : "";
    cJSON_free(printed);

    // The signature is given the plain form text as well as the encoded body that is sent, so both
    // must come from the same login_text.
    const std::string sent_body = "loginRequest=" + UrlEncode(login_text);
    HeaderMap headers;
    SignRequest(kLoginPath, "loginRequest=" + login_text, app_key, FieldText(auth->appSecret), &headers, true,
                sent_body);
    HttpAnswer answer;
    const int rc = HttpsPost(settings.loginBaseUrl + kLoginPath, headers, sent_body, &answer, settings);
    if (rc < 0) {
        std::printf("post error, ret=%d\n", rc);
        SetMessage(auth, ("no answer from the login service: " + answer.error).c_str());
        return;
    }
    const JsonPtr root = ParseAnswer(answer);
    // The login code sits inside data, not at the top level; a non-2xx status takes its place, so
    // a 403 ends in the message branch.
    const cJSON* data = ObjectMember(root.get(), "data");
    int32_t code = 0;
    if (!AnswerCode(answer, data, &code))
        return;
    auth->code = code;
    if (code == 1) {
        const cJSON* success = ObjectMember(ObjectMember(data, "data"), "loginSuccessResult");
        // A missing object on the way down gives null, and ReplaceText then leaves the tokens as
        // they were.
        ReplaceText(success, "token", auth->authCode, sizeof auth->authCode);
        ReplaceText(success, "refreshToken", auth->refreshToken, sizeof auth->refreshToken);
    } else {
        ReplaceMessage(answer, data, "message", auth->message, sizeof auth->message);
    }
}
