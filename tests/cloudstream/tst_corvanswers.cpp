// What every operation takes from an answer: a success only with a 2xx HTTP status and a whole
// "code", nothing from an answer over the size bound (announced or chunked), an answer at the
// bound whole. Each operation is given a success answer it takes, then the same answer spoiled
// one way at a time.

#include "CloudSimSuite.h"
#include "CorvHttps.h"
#include "TestCloud.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>

namespace {

using Framing = CloudSimProcess::Framing;

// Differs from the success codes 1 and 200, from the HTTP statuses in the shapes and from the 0
// and 400 some operations report, so reading it back shows that the call left the code alone.
constexpr int kUntouched = 77; // the code each case puts in the record before the call

// What the caller reads after the call: the code, and whether the answer's data was taken.
struct Outcome
{
    int code = 0;
    bool taken = false;
};

// One row per client call: where its request goes, an answer it accepts, and the codes it leaves
// when that answer is unusable. The two failure codes are separate because some calls leave the
// record's code alone in one case and write it in the other.
struct Operation
{
    const char* name;
    const char* path;
    // Holds exactly one @, since only the first is replaced.
    const char* answer;      // a success answer, with @ where its code goes
    const char* successCode; // the code that makes it one
    int codeWithoutCode;     // what the caller reads when the answer gives no code
    int codeWithoutAnswer;   // ... when no answer could be had
    // Runs the call on a fresh record or result, so no case sees data that an earlier one stored.
    Outcome (*run)(const CorvAuthRecord& auth);
};

Outcome Login(const CorvAuthRecord& auth)
{
    CorvAuthRecord record = auth;
    record.code = kUntouched;
    // A token from before the call must not count as taken, so only the answer's "t-1" does.
    std::strcpy(record.authCode, "earlier");
    Corvane_GetOAToken(&record);
    return {record.code, std::strcmp(record.authCode, "t-1") == 0};
}

Outcome Token(const CorvAuthRecord& auth)
{
    CorvAuthRecord record = auth;
    record.code = kUntouched;
    std::strcpy(record.authCode, "t-1");
    Corvane_GetIotToken(&record);
    // Compared with the answer's own token, because the copied record may already carry one from
    // an earlier login.
    return {record.code, std::strcmp(record.iotToken, "tok-new") == 0};
}

Outcome Aep(const CorvAuthRecord& auth)
{
    // Zeroed, so a device name found afterwards can only have come from the answer.
    CorvAepAuthRecord record{};
    record.appKey = auth.appKey;
    record.appSecret = auth.appSecret;
    record.code = kUntouched;
    Corvane_AEPAuth(&record);
    return {record.code, record.deviceName[0] != '\0'};
}

// The client function is a template argument, so each instantiation is a plain function whose
// address fits Operation::run. Calls with other parameters are first brought to this signature by
// small adapters such as CloudVod and LocalVod.
template <void (*Get)(const CorvAuthRecord*, const char*, CorvLiveUrlResult*)>
Outcome Url(const CorvAuthRecord& auth)
{
    // make_unique zeroes the result, so a url that is not empty was written by the call.
    auto result = std::make_unique<CorvLiveUrlResult>();
    result->code = kUntouched;
    Get(&auth, "dev-1", result.get());
    return {result->code, result->url[0] != '\0'};
}

void CloudVod(const CorvAuthRecord* auth, const char* iotId, CorvLiveUrlResult* result)
{
    Corvane_GetCloudVodUrl(auth, iotId, "rec.mp4", result);
}

void LocalVod(const CorvAuthRecord* auth, const char* iotId, CorvLiveUrlResult* result)
{
    Corvane_GetLocalVodUrl(auth, iotId, 1000, 2000, 0, result);
}

// The account's list needs no device, so the id that Devices passes is dropped to share the
// template with the sub-device list.
void AccountDevices(const CorvAuthRecord* auth, const char*, CorvDeviceListResult* result)
{
    Corvane_GetDeviceList(auth, result);
}

template <void (*Get)(const CorvAuthRecord*, const char*, CorvDeviceListResult*)>
Outcome Devices(const CorvAuthRecord& auth)
{
    auto result = std::make_unique<CorvDeviceListResult>();
    result->code = kUntouched;
    Get(&auth, "dev-1", result.get());
    return {result->code, result->count > 0};
}

template <void (*Get)(const CorvAuthRecord*, const char*, const CorvRecordQuery*, CorvRecordListResult*)>
Outcome Records(const CorvAuthRecord& auth)
{
    auto result = std::make_unique<CorvRecordListResult>();
    result->code = kUntouched;
    const CorvRecordQuery query{0, 1000, 1, 10};
    Get(&auth, "dev-1", &query, result.get());
    return {result->code, result->count > 0};
}

// Login stands apart: its code sits inside the outer "data", succeeds with 1, and reads 0 both
// without a code and without an answer. Where kUntouched stands, the call must not write the code
// at all. CardRecords is the one that reports 400 when no answer could be had.
const Operation kOperations[] = {
    {"Login", "/api/prd/login.json", R"({"data":{"code":@,"data":{"loginSuccessResult":{"token":"t-1"}}}})", "1", 0,
     0, &Login},
    {"Token", "/user/account/session/createbyauthcode", R"({"code":@,"data":{"iotToken":"tok-new"}})", "200",
     kUntouched, kUntouched, &Token},
    {"Aep", "/app/aepauth/handle", R"({"code":@,"data":{"deviceName":"dn","deviceSecret":"ds","productKey":"pk"}})",
     "200", kUntouched, kUntouched, &Aep},
    {"LiveUrl", "/vision/customer/stream/query", R"({"code":@,"data":{"relayUrl":"rtmp://127.0.0.1/live/x"}})",
     "200", kUntouched, 0, &Url<Corvane_GetLiveUrl>},
    {"TalkUrl", "/vision/customer/voice/intercom/start", R"({"code":@,"data":{"url":"rtmp://127.0.0.1/talk/x"}})",
     "200", kUntouched, 0, &Url<Corvane_GetTalkUrl>},
    {"CloudVodUrl", "/vision/customer/vod/getbyfilename", R"({"code":@,"data":{"vodUrl":"https://127.0.0.1/x"}})",
     "200", kUntouched, 0, &Url<CloudVod>},
    {"LocalVodUrl", "/vision/customer/vod/localfile/getbytime",
     R"({"code":@,"data":{"vodUrl":"rtmp://127.0.0.1/vod/x"}})", "200", kUntouched, 0, &Url<LocalVod>},
    {"DeviceList", "/uc/listBindingByAccount", R"({"code":@,"data":{"total":1,"data":[{"iotId":"d-1"}]}})", "200",
     kUntouched, 0, &Devices<AccountDevices>},
    {"SubDeviceList", "/subdevices/list", R"({"code":@,"data":{"total":1,"data":[{"iotId":"s-1"}]}})", "200",
     kUntouched, 0, &Devices<Corvane_GetSubDeviceList>},
    {"CloudRecords", "/vision/customer/record/query", R"({"code":@,"data":{"recordFileList":[{"fileName":"f"}]}})",
     "200", kUntouched, kUntouched, &Records<Corvane_QueryCloudRecordList>},
    {"CardRecords", "/thing/service/invoke", R"({"code":@,"data":{"TimeList":[{"Type":1,"BeginTime":1}]}})", "200",
     kUntouched, 400, &Records<Corvane_QueryRecordList>},
};

// How a shape spoils the success answer, and what the caller must then read.
enum class Spoil { kNone, kFraction, kText, kBeyond32Bits };
// What the caller must read: the success code and the data, the HTTP status, codeWithoutCode, or
// codeWithoutAnswer. In the last three the data must not be taken.
enum class Expect { kTaken, kStatus, kNoCode, kNoAnswer };

struct Shape
{
    const char* name;
    int status;
    Spoil spoil;
    size_t padded_bytes; // 0: as it is; else spaces make the answer this long
    Framing framing;
    Expect expect;
};

// The bound is tried from both sides: an answer of exactly kMaxAnswer_bytes is taken, one byte
// more is refused. Chunked answers repeat this because they announce no length, so the excess
// shows only while the body arrives. The error statuses keep a perfect success body, so only the
// status can make them fail, and 302 is reported like the others.
const Shape kShapes[] = {
    {"Success", 200, Spoil::kNone, 0, Framing::kLength, Expect::kTaken},
    {"SuccessChunked", 200, Spoil::kNone, 0, Framing::kChunked, Expect::kTaken},
    {"AtTheBound", 200, Spoil::kNone, corv::kMaxAnswer_bytes, Framing::kLength, Expect::kTaken},
    {"AtTheBoundChunked", 200, Spoil::kNone, corv::kMaxAnswer_bytes, Framing::kChunked, Expect::kTaken},
    {"HttpStatus500", 500, Spoil::kNone, 0, Framing::kLength, Expect::kStatus},
    {"HttpStatus401", 401, Spoil::kNone, 0, Framing::kLength, Expect::kStatus},
    {"HttpStatus302", 302, Spoil::kNone, 0, Framing::kLength, Expect::kStatus},
    {"CodeWithAFraction", 200, Spoil::kFraction, 0, Framing::kLength, Expect::kNoCode},
    {"CodeAsText", 200, Spoil::kText, 0, Framing::kLength, Expect::kNoCode},
    {"CodeBeyond32Bits", 200, Spoil::kBeyond32Bits, 0, Framing::kLength, Expect::kNoCode},
    {"OverTheBound", 200, Spoil::kNone, corv::kMaxAnswer_bytes + 1, Framing::kLength, Expect::kNoAnswer},
    {"OverTheBoundChunked", 200, Spoil::kNone, corv::kMaxAnswer_bytes + 1, Framing::kChunked, Expect::kNoAnswer},
    {"FarOverTheBoundChunked", 200, Spoil::kNone, 8 * 1024 * 1024, Framing::kChunked, Expect::kNoAnswer},
};

// Each spoiled code is one a careless reader would still take as success. For "200" they are
// 200.9, which truncates to 200, the text "200" in quotes, and 4294967496, whose low 32 bits are
// 200 again.
std::string CodeText(const std::string& success, Spoil spoil)
{
    switch (spoil) {
    case Spoil::kNone: return success;
    case Spoil::kFraction: return success + ".9";
    case Spoil::kText: return "\"" + success + "\"";
    case Spoil::kBeyond32Bits: return std::to_string(4294967296LL + std::stoll(success));
    }
    // Each enumerator has returned above; this gives the function a value on the remaining path.
    return success;
}

std::string AnswerOf(const Operation& operation, const Shape& shape)
{
    std::string answer = operation.answer;
    answer.replace(answer.find('@'), 1, CodeText(operation.successCode, shape.spoil));
    // The spaces go in right after the opening brace, where JSON ignores them, so length is the
    // only thing that changes. An answer of 100 bytes padded to 524289 gets 524189 spaces. The
    // closing brace stays last, so an answer cut at the bound would not be whole.
    if (shape.padded_bytes > answer.size())
        answer.insert(1, shape.padded_bytes - answer.size(), ' ');
    return answer;
}

// Runs each operation against each shape, 11 by 13 or 143 cases, with the simulator and the record
// taken from the suite.
class CorvAnswers : public CloudSimSuite, public ::testing::WithParamInterface<std::tuple<Operation, Shape>>
{};

TEST_P(CorvAnswers, AreTakenOnlyWhenWholeAndSuccessful)
{
    const auto& [operation, shape] = GetParam();
    // The answer must be in place before the call, and a refused script ends the case, as the
    // outcome would then say nothing about the shape.
    ASSERT_TRUE(s_sim->Script(operation.path, shape.status, AnswerOf(operation, shape), 0, shape.framing));
    // The client prints a line when a post fails; it is captured and dropped here, and its text is
    // checked in the CorvAnswerTexts cases.
    testing::internal::CaptureStdout();
    const Outcome outcome = operation.run(m_auth);
    testing::internal::GetCapturedStdout();
    switch (shape.expect) {
    case Expect::kTaken:
        EXPECT_EQ(outcome.code, std::stoi(operation.successCode));
        EXPECT_TRUE(outcome.taken);
        break;
    case Expect::kStatus:
        // The body still says success, so this also proves that the HTTP status wins over the code
        // in the body.
        EXPECT_EQ(outcome.code, shape.status);
        EXPECT_FALSE(outcome.taken);
        break;
    case Expect::kNoCode:
        EXPECT_EQ(outcome.code, operation.codeWithoutCode);
        EXPECT_FALSE(outcome.taken);
        break;
    case Expect::kNoAnswer:
        EXPECT_EQ(outcome.code, operation.codeWithoutAnswer);
        EXPECT_FALSE(outcome.taken);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CorvAnswers, ::testing::Combine(::testing::ValuesIn(kOperations), ::testing::ValuesIn(kShapes)),
                         [](const ::testing::TestParamInfo<std::tuple<Operation, Shape>>& info) {
                             // Joins both names, as in Login_HttpStatus500, so a failure names its
                             // pair. Names must stay unique and use only letters, digits and
                             // underscores.
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

class CorvAnswerTexts : public CloudSimSuite
{};

// The caller learns why: the service's message with an error status, or one naming the status;
// the size bound by name.
TEST_F(CorvAnswerTexts, SayWhyTheLoginFailed)
{
    // Carries a success code and a token but no message, so with status 500 the text has to be
    // made from the status.
    const std::string success = R"({"data":{"code":1,"data":{"loginSuccessResult":{"token":"t-1"}}}})";
    ASSERT_TRUE(s_sim->Script("/api/prd/login.json", 500, success));
    testing::internal::CaptureStdout();
    Corvane_GetOAToken(&m_auth);
    EXPECT_EQ(m_auth.code, 500);
    EXPECT_STREQ(m_auth.message, "the service answered HTTP status 500");

    // The body's code is 1 here too, yet the status becomes the code and the service's own message
    // is kept in place of the general one.
    ASSERT_TRUE(s_sim->Script("/api/prd/login.json", 403, R"({"data":{"code":1,"message":"account locked"}})"));
    Corvane_GetOAToken(&m_auth);
    EXPECT_EQ(m_auth.code, 403);
    EXPECT_STREQ(m_auth.message, "account locked");

    ASSERT_TRUE(s_sim->Script("/api/prd/login.json", 200, std::string(corv::kMaxAnswer_bytes + 1, ' ')));
    Corvane_GetOAToken(&m_auth);
    // The capture has been open since the first login, so this exact match also shows that the two
    // error statuses printed nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "post error, ret=-63\n");
    EXPECT_EQ(m_auth.code, 0);
    EXPECT_STREQ(m_auth.message, "no answer from the login service: the answer is larger than 524288 bytes");
    // The same record went through all three logins, so no failed one may have left a token in it.
    EXPECT_STREQ(m_auth.authCode, "");
}

// The property and service calls hand the text on: with an error status it is there for its
// message but the call is no success; an answer over the bound leaves out as it was.
TEST_F(CorvAnswerTexts, ThingCallsFailOnAnErrorStatusAndAnAnswerOverTheBound)
{
    const std::string success = R"({"code":200,"data":{"Brightness":40}})";
    // One byte longer than the size of 64 passed to the calls; the 37 characters of the success
    // text fit well within it.
    std::array<char, 65> out;
    for (int status : {500, 404, 302}) {
        ASSERT_TRUE(s_sim->Script("/thing/properties/get", status, success));
        // Refilled for each call, so text from the previous round cannot pass for this one's.
        out.fill('#');
        EXPECT_FALSE(Corvane_ThingGetProperty(&m_auth, "dev-1", out.data(), 64)) << status;
        EXPECT_STREQ(out.data(), success.c_str()) << status;
    }
    for (Framing framing : {Framing::kLength, Framing::kChunked}) {
        // The success text comes first and the spaces follow, which puts the answer 37 bytes over
        // the bound though its JSON is complete early on.
        ASSERT_TRUE(s_sim->Script("/thing/service/invoke", 200, success + std::string(corv::kMaxAnswer_bytes, ' '), 0,
                                  framing));
        out.fill('#');
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Corvane_ThingService(&m_auth, "dev-1", "Reboot", "{}", out.data(), 64));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "post error, ret=-63\n");
        // An untouched buffer has no terminator, so a fixed 64 characters are compared instead of
        // a C string.
        EXPECT_EQ(std::string(out.data(), 64), std::string(64, '#'));
    }
    // The counterpart to the failures above: the same text with status 200 and within the bound
    // succeeds, chunked as well.
    ASSERT_TRUE(s_sim->Script("/thing/properties/get", 200, success, 0, Framing::kChunked));
    out.fill('#');
    EXPECT_TRUE(Corvane_ThingGetProperty(&m_auth, "dev-1", out.data(), 64));
    EXPECT_STREQ(out.data(), success.c_str());
}

} // namespace
