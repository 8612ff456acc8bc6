// The cloud's JSON answers to the cloud API client: one operation of the library, chosen by the
// input's first byte, whose requests are answered in turn by the rest of the input, split at NUL
// bytes (a request after the last answer finds the server unreachable). The caller's records are
// read back as a caller would: every text terminated inside its field, every count inside its
// array.
#include "CorvaneGetUrl.h"
#include "FuzzBytes.h"
#include "FuzzCheck.h"
#include "FuzzHttpsAnswers.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Operate's cases run from 0 to 15, the last two sharing its default branch. A change here gives
// existing inputs other operations, since the first byte is reduced by this number.
constexpr int kOperations = 16;
constexpr int kAnswerBytes = 512; // the caller's buffer of the thing calls

// N comes from the array's own type, so a field whose size changes is still checked in full.
// strnlen returns N when no terminator lies inside, which fails the check.
template <size_t N>
void CheckText(const char (&field)[N])
{
    FUZZ_CHECK(strnlen(field, N) < N);
}

void CheckAuth(const CorvAuthRecord& auth)
{
    CheckText(auth.authCode);
    CheckText(auth.identityId);
    CheckText(auth.iotToken);
    CheckText(auth.refreshToken);
    CheckText(auth.message);
}

void CheckUrls(const CorvLiveUrlResult& result)
{
    CheckText(result.url);
    CheckText(result.signalUrl);
    CheckText(result.stunUrl);
    CheckText(result.message);
    CheckText(result.localizedMsg);
    FUZZ_CHECK(result.typeList >= 0 && result.typeList <= 7);
}

void CheckDevices(const CorvDeviceListResult& result)
{
    // Checked ahead of the loop, which would otherwise read past the items itself when the count
    // is wrong.
    FUZZ_CHECK(result.count >= 0 && result.count <= CORV_DEVICE_LIST_MAX);
    for (int i = 0; i < result.count; ++i) {
        const CorvDeviceItem& item = result.items[i];
        CheckText(item.identityId);
        CheckText(item.iotId);
        CheckText(item.productKey);
        CheckText(item.deviceName);
        CheckText(item.productName);
        CheckText(item.productModel);
        CheckText(item.nickName);
        CheckText(item.netType);
        CheckText(item.thingType);
        CheckText(item.nodeType);
        CheckText(item.identityAlias);
    }
}

void CheckRecords(const CorvRecordListResult& result)
{
    FUZZ_CHECK(result.count >= 0 && result.count <= CORV_RECORD_LIST_MAX);
    for (int i = 0; i < result.count; ++i)
        CheckText(result.items[i].fileName);
    CheckText(result.message);
}

// A thing call's answer buffer exactly as long as the caller says.
struct AnswerBuffer
{
    // A heap block of just this size lets the address sanitizer catch a write past it. Each
    // operation gets a fresh one.
    std::unique_ptr<char[]> bytes{new char[kAnswerBytes]};
    char* data() { return bytes.get(); }
};

void Operate(int operation, bool refresh)
{
    // Zeroed first, so the texts not filled in below are empty and terminated; CheckAuth depends
    // on that for fields a call leaves alone.
    CorvAuthRecord auth = {};
    std::strcpy(auth.appKey, "fuzz-app-key");
    std::strcpy(auth.appSecret, "fuzz-app-secret");
    std::strcpy(auth.apiBaseUrl, "https://127.0.0.1:9443");
    std::strcpy(auth.loginId, "operator@example.com");
    std::strcpy(auth.password, "secret");
    std::strcpy(auth.refreshToken, "refresh");
    std::strcpy(auth.authCode, "code");
    auth.useRefresh = refresh ? 1 : 0;
    const char* iotId = "fuzz-iot-id";
    // The first two numbers lie 86400 seconds apart, one day.
    const CorvRecordQuery query = {1700000000, 1700086400, 0, 128};
    AnswerBuffer answer;
    switch (operation) {
    case 0:
    case 1:
    case 2:
    case 3: {
        // A heap block of its own, so that a write past the record's end is seen.
        auto result = std::make_unique<CorvLiveUrlResult>();
        *result = {};
        if (operation == 0)
            Corvane_GetLiveUrl(&auth, iotId, result.get());
        else if (operation == 1)
            Corvane_GetTalkUrl(&auth, iotId, result.get());
        else if (operation == 2)
            Corvane_GetCloudVodUrl(&auth, iotId, "fuzz.mp4", result.get());
        else
            Corvane_GetLocalVodUrl(&auth, iotId, 1700000000, 1700003600, 1500, result.get());
        CheckUrls(*result);
        break;
    }
    // For the five thing calls the test lies in the buffer's bounds; the text they leave there is
    // not looked at.
    case 4: Corvane_ThingSetProperty(&auth, iotId, "{\"Switch\":1}", answer.data(), kAnswerBytes); break;
    case 5: Corvane_ThingGetProperty(&auth, iotId, answer.data(), kAnswerBytes); break;
    case 6: Corvane_ThingSetExtProperty(&auth, iotId, "key", "value", answer.data(), kAnswerBytes); break;
    case 7: Corvane_ThingGetExtProperty(&auth, iotId, "key", answer.data(), kAnswerBytes); break;
    case 8: Corvane_ThingService(&auth, iotId, "Reboot", "{}", answer.data(), kAnswerBytes); break;
    case 9:
        // The token calls get no separate result, so the record that went in is the one to check.
        Corvane_GetOAToken(&auth);
        CheckAuth(auth);
        break;
    case 10:
        Corvane_GetIotToken(&auth);
        CheckAuth(auth);
        break;
    case 11: {
        CorvAepAuthRecord record = {};
        record.appKey = "fuzz-app-key";
        record.appSecret = "fuzz-app-secret";
        Corvane_AEPAuth(&record);
        CheckText(record.deviceName);
        CheckText(record.deviceSecret);
        CheckText(record.productKey);
        break;
    }
    case 12:
    case 13: {
        auto result = std::make_unique<CorvDeviceListResult>();
        std::memset(result.get(), 0, sizeof(CorvDeviceListResult));
        if (operation == 12)
            Corvane_GetDeviceList(&auth, result.get());
        else
            Corvane_GetSubDeviceList(&auth, "fuzz-gateway", result.get());
        CheckDevices(*result);
        break;
    }
    // Operations 14 and 15, the only ones left after the reduction by kOperations.
    default: {
        auto result = std::make_unique<CorvRecordListResult>();
        std::memset(result.get(), 0, sizeof(CorvRecordListResult));
        if (operation == 14)
            Corvane_QueryRecordList(&auth, iotId, &query, result.get());
        else
            Corvane_QueryCloudRecordList(&auth, iotId, &query, result.get());
        CheckRecords(*result);
        break;
    }
    }
}

// The login service's RSA key, made once: the login encrypts the password with it.
bool WriteLoginKey(const std::string& path)
{
    // Only the public half is written out, and the private half goes with the key below. A short
    // key keeps the start quick.
    EVP_PKEY* key = EVP_RSA_gen(1024);
    if (!key)
        return false;
    FILE* file = std::fopen(path.c_str(), "w");
    // A file that could not be opened counts as not written, and the key is freed either way.
    const bool written = file && PEM_write_PUBKEY(file, key) == 1;
    if (file)
        std::fclose(file);
    EVP_PKEY_free(key);
    return written;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The process id keeps fuzzers running side by side from overwriting each other's files.
    const std::string base = "/tmp/welo-fuzz-geturl-" + std::to_string(getpid());
    // The settings written next name this key file, so without it the run stops here.
    FUZZ_CHECK(WriteLoginKey(base + ".pem"));
    std::ofstream(base + ".ini") << "LoginBaseUrl=https://127.0.0.1:9444\nAepBaseUrl=https://127.0.0.1:9445\n"
                                 << "LoginPublicKeyFile=" << base << ".pem\n";
    // Set before the first input runs, so that the operations find these addresses instead of an
    // installation's own.
    setenv("CORVANE_INI", (base + ".ini").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzBytes input(data, size);
    // The top bit chooses the refresh login and does not disturb the operation, as 128 is a
    // multiple of 16. 0x8C, or 140, gives operation 12, the device list, with refresh on.
    const uint8_t choice = input.Byte();
    std::vector<std::string> answers;
    while (!input.empty())
        answers.push_back(input.Until(0));
    // Set ahead of the operation even when there are no answers, so that its first request already
    // meets this input's list.
    FuzzHttpsAnswers::Set(std::move(answers));
    Operate(choice % kOperations, (choice & 0x80) != 0);
    return 0;
}
