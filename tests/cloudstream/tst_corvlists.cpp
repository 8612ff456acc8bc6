// Device, sub-device and record lists: paging, limits and the cloud's time texts.

#include "CloudSimProcess.h"
#include "CorvCloudTime.h"
#include "SimLog.h"
#include "TestCloud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Drives the client's list calls for devices, sub-devices, cloud recordings and card recordings
// against a simulated cloud process, and checks both the result handed back and the requests the
// simulator logged. A test starts the simulator with a device list, logs in, optionally scripts
// answers for a path, makes the call and then reads the result and the log. Scripted answers are
// served in turn, so a test queues more of them than it expects to be used when it has to show
// that paging stopped early. The parameterised suites run one body over tables of malformed lists,
// recording counts and slow services. The last suite is apart from the cloud: it converts time
// texts under a fixed time zone.
constexpr char kListPath[] = "/uc/listBindingByAccount";
constexpr char kCloudRecordPath[] = "/vision/customer/record/query";
constexpr char kServicePath[] = "/thing/service/invoke";
constexpr int kRecordBase = 1600000000;

// A gateway "dev-1" with three sub-devices and cloud and card recordings, then plain devices.
std::string GatewayDevices(int cloudRecords)
{
    // The comma goes before each element but the first, so zero recordings give a valid empty
    // array.
    std::string cloud = "[";
    for (int i = 0; i < cloudRecords; ++i) {
        // Recordings are a minute apart and last 59 seconds: number 2 runs from 1600000120 to
        // 1600000179. Tests work out the expected times from the index in the same way.
        cloud += (i > 0 ? "," : "") + std::string("{\"fileName\":\"rec-") + std::to_string(i) +
                 ".mp4\",\"recordType\":2,\"beginTime\":" + std::to_string(kRecordBase + i * 60) +
                 ",\"endTime\":" + std::to_string(kRecordBase + i * 60 + 59) + "}";
    }
    cloud += "]";
    std::string card = "[";
    // More card recordings than the 128 a query may ask for, so that limit and not the supply
    // decides the count.
    for (int i = 0; i < 200; ++i) {
        card += (i > 0 ? "," : "") + std::string("{\"Type\":1,\"BeginTime\":") + std::to_string(kRecordBase + i * 60) +
                ",\"EndTime\":" + std::to_string(kRecordBase + i * 60 + 59) + "}";
    }
    card += "]";
    return R"([{"iotId":"dev-1","nickName":"Gateway","netType":"NET_WIFI","status":1,"subDevices":[)"
           R"({"iotId":"sub-1"},{"iotId":"sub-2"},{"iotId":"sub-3"}],"cloudRecords":)" +
           cloud + R"(,"cardRecords":)" + card + "}]";
}

// Each test starts the cloud itself, because the device list it needs is an argument. The login
// record and the results live here, so a test may query several times into the same result.
class CorvListsTest : public ::testing::Test
{
protected:
    void StartCloud(const std::string& devicesJson)
    {
        ASSERT_TRUE(m_sim.Start(TestCloudConfig(devicesJson))) << m_sim.ErrorText();
        m_auth = TestAuth(m_sim);
        ASSERT_TRUE(LogIn(&m_auth));
        // The login leaves requests in the log; clearing it lets the tests count only their own.
        // Answers are scripted after this point.
        m_sim.Clear();
    }
    void TearDown() override { EXPECT_TRUE(m_sim.Stop()) << m_sim.ErrorText(); }

    // Counts the logged requests for one path since StartCloud cleared the log. It fetches the log
    // anew at each call, so it has to be called after the query it is to count.
    size_t Requests(const char* path) const
    {
        const corv::JsonPtr log(m_sim.Log());
        return LogEntries(log.get(), path).size();
    }

    CloudSimProcess m_sim;
    CorvAuthRecord m_auth{};
    // The results hold their item arrays inline and are large, so they are kept on the heap and
    // not in the fixture object.
    std::unique_ptr<CorvDeviceListResult> m_devices = std::make_unique<CorvDeviceListResult>();
    std::unique_ptr<CorvRecordListResult> m_records = std::make_unique<CorvRecordListResult>();
};

TEST_F(CorvListsTest, TwentyDevicesInTwoRequests)
{
    // At 16 devices a page, 20 come as 16 and 4, so the second request is needed and a third is
    // not.
    StartCloud(NumberedDevices(20));
    Corvane_GetDeviceList(&m_auth, m_devices.get());
    EXPECT_EQ(m_devices->code, 200);
    EXPECT_EQ(m_devices->count, 20);
    EXPECT_STREQ(m_devices->items[0].iotId, "dev-1");
    EXPECT_STREQ(m_devices->items[19].nickName, "Camera 20");
    EXPECT_EQ(m_devices->items[19].status, 1);
    const corv::JsonPtr log(m_sim.Log());
    const auto entries = LogEntries(log.get(), kListPath);
    ASSERT_EQ(entries.size(), 2u);
    // Pages are numbered from 1, and the page size stays 16 even for the last, partly filled page.
    for (int page = 1; page <= 2; ++page) {
        // The parsed body owns its tree and params points into it, so body has to outlive the
        // checks below.
        const corv::JsonPtr body = LogBody(entries[size_t(page - 1)]);
        const cJSON* params = cJSON_GetObjectItem(body.get(), "params");
        EXPECT_EQ(cJSON_GetObjectItem(params, "pageNo")->valueint, page);
        EXPECT_EQ(cJSON_GetObjectItem(params, "pageSize")->valueint, 16);
    }
}

TEST_F(CorvListsTest, GatewayAttachedDeviceIsSkippedAndItsSlotLeftClean)
{
    // The middle device is the one skipped, so dev-3 must move up into slot 1. It has no
    // productModel of its own: if the skipped device had been written there first,
    // "behind-gateway" would still show.
    StartCloud(R"([{"iotId":"dev-1"},{"iotId":"dev-2","netType":"NET_OTHER","productModel":"behind-gateway"},)"
               R"({"iotId":"dev-3","netType":"NET_WIFI"}])");
    // Capturing has to begin before the call; the skip is expected to print exactly one line.
    testing::internal::CaptureStdout();
    Corvane_GetDeviceList(&m_auth, m_devices.get());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "sub device\n");
    EXPECT_EQ(m_devices->count, 2);
    EXPECT_STREQ(m_devices->items[1].iotId, "dev-3");
    EXPECT_STREQ(m_devices->items[1].productModel, "");
}

// A service that claims more devices than it sends is not asked again once a page adds none.
TEST_F(CorvListsTest, AnEmptyPageEndsThePaging)
{
    StartCloud(NumberedDevices(1));
    // Each answer claims 100 devices and brings none. Paging that trusted the total would work
    // through these answers, and the request count would show it.
    for (int i = 0; i < 70; ++i)
        ASSERT_TRUE(m_sim.Script(kListPath, 200, R"({"code":200,"data":{"total":100,"data":[]}})"));
    Corvane_GetDeviceList(&m_auth, m_devices.get());
    EXPECT_EQ(m_devices->count, 0);
    EXPECT_EQ(Requests(kListPath), 1u);
}

TEST_F(CorvListsTest, SubDevicesTotalThreeInOneRequest)
{
    StartCloud(GatewayDevices(0));
    Corvane_GetSubDeviceList(&m_auth, "dev-1", m_devices.get());
    EXPECT_EQ(m_devices->code, 200);
    // Three sub-devices fit in one page, so no second page is asked for.
    EXPECT_EQ(m_devices->count, 3);
    EXPECT_STREQ(m_devices->items[2].iotId, "sub-3");
    EXPECT_EQ(Requests("/subdevices/list"), 1u);
}

// A page of a device list: the service's "total" as written, and items "x-<first>" onwards.
std::string DevicePage(const std::string& total, int items, int first = 0)
{
    // The total is put in without quotes, which lets a caller write any JSON value there:
    // DevicePage("\"40\"", 16) yields a total that is the text "40", and "40.5" yields a fraction.
    std::string page = R"({"code":200,"data":{"total":)" + total + R"(,"data":[)";
    for (int i = 0; i < items; ++i)
        page += (i > 0 ? "," : "") + std::string(R"({"iotId":"x-)") + std::to_string(first + i) + "\"}";
    return page + "]}}";
}

// Answers that lie about the list or break its form, as one service or another might send; the
// count handed out is the number of devices stored, items[0..count) the devices that came.
struct HostileList
{
    const char* name;
    // May hold more pages than the call should ask for; requests tells how many are really used.
    std::vector<std::string> pages; // answered in turn
    int count;
    size_t requests;
};

// With numbered set, page is ignored and each page carries on from the one before: page index 3
// holds x-48 to x-63. That keeps the names in step with the slots, which the test compares one by
// one.
std::vector<std::string> Repeated(const std::string& page, int times, bool numbered = false)
{
    std::vector<std::string> pages;
    for (int i = 0; i < times; ++i)
        pages.push_back(numbered ? DevicePage("2000", 16, i * 16) : page);
    return pages;
}

std::string ManyItems(int items)
{
    return DevicePage("5000", items);
}

// The rows fix when paging goes on. A total that is negative, a fraction, text or 4294967297 (2^32
// + 1) asks for no further page, though the 16 devices that came are kept. A page that adds none
// ends the list, so in LaterPagesEmpty the third page is not fetched. A full array ends it too: 64
// pages of 16 make 1024 devices, and the other 6 pages stay unused. Elements that are not objects
// are passed over without leaving a gap, so six elements give x-0 and x-1.
const HostileList kHostileLists[] = {
    {"TotalFarAboveWhatCame", Repeated(DevicePage("100000", 0), 70), 0, 1},
    {"LaterPagesEmpty", {DevicePage("100000", 16), DevicePage("100000", 0), DevicePage("100000", 16, 16)}, 16, 2},
    {"NegativeTotal", {DevicePage("-5", 3)}, 3, 1},
    {"TotalBelowWhatCame", {DevicePage("2", 5)}, 5, 1},
    {"TotalWithAFraction", {DevicePage("40.5", 16)}, 16, 1},
    {"TotalAsText", {DevicePage("\"40\"", 16)}, 16, 1},
    {"TotalBeyond32Bits", {DevicePage("4294967297", 16)}, 16, 1},
    {"PagesBeyondTheArray", Repeated("", 70, true), CORV_DEVICE_LIST_MAX, 64},
    {"OnePageBeyondTheArray", {ManyItems(1500)}, CORV_DEVICE_LIST_MAX, 1},
    {"ItemsAnObject", {R"({"code":200,"data":{"total":0,"data":{"iotId":"x-0","nickName":"n"}}})"}, 0, 1},
    {"ItemsNotObjects", {R"({"code":200,"data":{"total":2,"data":[1,{"iotId":"x-0"},"x",null,[],{"iotId":"x-1"}]}})"},
     2, 1},
};

// Pairs a request path with a row, so both list calls have to obey the same rules.
class CorvHostileLists : public CorvListsTest,
                         public ::testing::WithParamInterface<std::tuple<const char*, HostileList>>
{};

TEST_P(CorvHostileLists, CountNoMoreThanWasStored)
{
    const auto& [path, list] = GetParam();
    // The gateway must exist for the sub-device call to name it; the scripted pages then stand in
    // for its real answers.
    StartCloud(GatewayDevices(0));
    for (const std::string& page : list.pages)
        ASSERT_TRUE(m_sim.Script(path, 200, page));
    // What a caller that does not clear the record would have there.
    std::memset(m_devices.get(), 0x5A, sizeof *m_devices);
    if (std::strcmp(path, kListPath) == 0)
        Corvane_GetDeviceList(&m_auth, m_devices.get());
    else
        Corvane_GetSubDeviceList(&m_auth, "dev-1", m_devices.get());
    EXPECT_EQ(m_devices->code, 200);
    EXPECT_EQ(m_devices->count, list.count);
    EXPECT_EQ(Requests(path), list.requests);
    // The count check above does not stop the test, so the loop is bounded by the array size as
    // well: a count that is too large fails without reading past the items.
    for (int i = 0; i < std::min<int>(m_devices->count, CORV_DEVICE_LIST_MAX); ++i)
        ASSERT_STREQ(m_devices->items[i].iotId, ("x-" + std::to_string(i)).c_str()) << i;
}

// Eleven rows on two paths make 22 tests.
INSTANTIATE_TEST_SUITE_P(Table, CorvHostileLists,
                         ::testing::Combine(::testing::Values(kListPath, "/subdevices/list"),
                                            ::testing::ValuesIn(kHostileLists)),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, HostileList>>& info) {
                             // The prefix keeps the names apart, since both paths use the same
                             // rows and gtest needs unique names within a suite.
                             return std::string(std::get<0>(info.param) == std::string(kListPath) ? "Devices_"
                                                                                                : "SubDevices_") +
                                    std::get<1>(info.param).name;
                         });

struct CloudCase
{
    // Recordings the simulator holds; count is how many of them the caller should get.
    int records;
    int count;
    size_t requests;
};

class CorvCloudRecords : public CorvListsTest, public ::testing::WithParamInterface<CloudCase>
{};

TEST_P(CorvCloudRecords, PageByOneHundredTwentyEightUpToFiveHundredTwelve)
{
    const CloudCase& c = GetParam();
    StartCloud(GatewayDevices(c.records));
    // The range spans 1000 minutes, past the end of the last of 600 recordings, so the paging
    // limit and not the time range cuts the list.
    const CorvRecordQuery query{kRecordBase, kRecordBase + 1000 * 60, 0, 0};
    Corvane_QueryCloudRecordList(&m_auth, "dev-1", &query, m_records.get());
    EXPECT_EQ(m_records->code, 200);
    EXPECT_EQ(m_records->count, c.count);
    EXPECT_EQ(Requests(kCloudRecordPath), c.requests);
    // Checking the last item stored shows that the pages were joined in order: with 600 recordings
    // it is rec-511.mp4, the last of the fourth page. The index needs a count of at least 1, which
    // the cases keep to.
    EXPECT_STREQ(m_records->items[c.count - 1].fileName, ("rec-" + std::to_string(c.count - 1) + ".mp4").c_str());
    EXPECT_EQ(m_records->items[c.count - 1].type, 2);
    // The simulator writes local time texts; read back in the same zone they are exact.
    EXPECT_EQ(m_records->items[c.count - 1].beginTime, kRecordBase + (c.count - 1) * 60);
    EXPECT_EQ(m_records->items[c.count - 1].endTime, kRecordBase + (c.count - 1) * 60 + 59);
}

// A page of 127 is short and ends the list. A full page of 128 does not show whether more follow,
// so a second, empty page is fetched. With 600 the call stops after 4 pages of 128, at 512, and
// leaves 88 behind.
INSTANTIATE_TEST_SUITE_P(Cases, CorvCloudRecords,
                         ::testing::Values(CloudCase{127, 127, 1}, CloudCase{128, 128, 2}, CloudCase{600, 512, 4}));

// A full page of cloud recordings, "rec-<first>.mp4" onwards.
std::string CloudPage(int first)
{
    // The answer carries no total, so only what a page brings can tell whether to go on.
    // CloudPage(128) holds rec-128.mp4 to rec-255.mp4.
    std::string page = R"({"code":200,"data":{"recordFileList":[)";
    for (int i = 0; i < 128; ++i)
        page += (i > 0 ? "," : "") + std::string(R"({"fileName":"rec-)") + std::to_string(first + i) +
                R"(.mp4","recordType":2})";
    return page + "]}}";
}

// A list whose pages each come just inside the transfer time-out (10 s): paged on, they would
// hold the caller for minutes.
struct SlowList
{
    const char* name;
    const char* path;
    // Items in a full page for this path, used both to build the pages and to check that the count
    // is made of whole ones.
    int perPage;
    int codeAtTheBound;  // as when a post fails
    bool countsWhatCame; // else 0
};

class CorvSlowLists : public CorvListsTest, public ::testing::WithParamInterface<SlowList>
{};

TEST_P(CorvSlowLists, ReturnWithinTheListsBound)
{
    // Below the transfer time-out, so no single page fails by itself; only a bound over the whole
    // list can end the call. All 64 pages would take 576 seconds.
    constexpr int kPageDelay_ms = 9000;
    constexpr int kPages = 64;
    const SlowList& c = GetParam();
    StartCloud(GatewayDevices(0));
    const bool cloud = std::strcmp(c.path, kCloudRecordPath) == 0;
    for (int i = 0; i < kPages; ++i)
        ASSERT_TRUE(m_sim.Script(c.path, 200, cloud ? CloudPage(i * c.perPage) : DevicePage("5000", c.perPage, i * 16),
                                 kPageDelay_ms));
    // A steady clock, so a change of the system time during the wait cannot distort the
    // measurement.
    const auto started = std::chrono::steady_clock::now();
    int code = 0;
    int count = 0;
    if (cloud) {
        const CorvRecordQuery query{0, 1000, 0, 0};
        Corvane_QueryCloudRecordList(&m_auth, "dev-1", &query, m_records.get());
        code = m_records->code;
        count = m_records->count;
    } else {
        if (std::strcmp(c.path, kListPath) == 0)
            Corvane_GetDeviceList(&m_auth, m_devices.get());
        else
            Corvane_GetSubDeviceList(&m_auth, "dev-1", m_devices.get());
        code = m_devices->code;
        count = m_devices->count;
    }
    const auto took_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    // The bound, and the time a transfer cut at its end takes to give up.
    EXPECT_LE(took_ms, CORVANE_LIST_BOUND_MS + 5000);
    // The pages that came within the bound, and not one of those the service would have sent after.
    EXPECT_LE(Requests(c.path), static_cast<size_t>(CORVANE_LIST_BOUND_MS / kPageDelay_ms + 1));
    EXPECT_EQ(code, c.codeAtTheBound);
    // Where pages are kept, at least the first must be there, and the count must be a multiple of
    // the page size: a page cut off by the bound adds nothing. The division comes first to drop
    // the unfinished page; with a bound of 30000 ms, 30000 / 9000 * 16 would allow 48 devices.
    if (c.countsWhatCame) {
        EXPECT_GE(count, c.perPage);
        EXPECT_LE(count, CORVANE_LIST_BOUND_MS / kPageDelay_ms * c.perPage);
        EXPECT_EQ(count % c.perPage, 0);
    } else {
        EXPECT_EQ(count, 0);
    }
}

// The three calls end differently at the bound: the device list reports 0 but keeps its pages, the
// sub-device list reports 0 and hands out none, and the cloud list keeps its pages and reports
// 200.
INSTANTIATE_TEST_SUITE_P(Table, CorvSlowLists,
                         ::testing::Values(SlowList{"Devices", kListPath, 16, 0, true},
                                           SlowList{"SubDevices", "/subdevices/list", 16, 0, false},
                                           SlowList{"CloudRecords", kCloudRecordPath, 128, 200, true}),
                         [](const ::testing::TestParamInfo<SlowList>& info) { return std::string(info.param.name); });

// A cloud page of entries that are no recordings adds none: the paging ends there.
TEST_F(CorvListsTest, ACloudPageOfNoRecordingsEndsThePaging)
{
    StartCloud(GatewayDevices(0));
    std::string nothing = R"({"code":200,"data":{"recordFileList":[null)";
    // Together with the null that opens the array this makes 128 entries. The page is full by its
    // length, so only the number of recordings stored can end the paging.
    for (int i = 1; i < 128; ++i)
        nothing += ",null";
    nothing += "]}}";
    ASSERT_TRUE(m_sim.Script(kCloudRecordPath, 200, CloudPage(0)));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(m_sim.Script(kCloudRecordPath, 200, nothing));
    const CorvRecordQuery query{0, 1000, 0, 0};
    Corvane_QueryCloudRecordList(&m_auth, "dev-1", &query, m_records.get());
    EXPECT_EQ(m_records->code, 200);
    EXPECT_EQ(m_records->count, 128);
    EXPECT_EQ(Requests(kCloudRecordPath), 2u);
}

// A caller that does not clear the result: each item filled holds only what its element gave,
// every other field empty or 0, its texts terminated.
TEST_F(CorvListsTest, ItemsHoldNothingOfTheCallersBytes)
{
    StartCloud(GatewayDevices(0));
    ASSERT_TRUE(m_sim.Script(kListPath, 200, R"({"code":200,"data":{"total":1,"data":[{"iotId":"d-1"}]}})"));
    ASSERT_TRUE(m_sim.Script("/subdevices/list", 200, R"({"code":200,"data":{"total":1,"data":[{"iotId":"s-1"}]}})"));
    ASSERT_TRUE(m_sim.Script(kCloudRecordPath, 200, R"({"code":200,"data":{"recordFileList":[{"fileName":"f"}]}})"));
    ASSERT_TRUE(m_sim.Script(kServicePath, 200, R"({"code":200,"data":{"TimeList":[{"BeginTime":5}]}})"));
    // The expected items start from all zeros and get just the one field their element gave.
    const CorvDeviceItem noDevice{};
    for (const bool sub : {false, true}) {
        std::memset(m_devices.get(), 0xAB, sizeof *m_devices);
        if (sub)
            Corvane_GetSubDeviceList(&m_auth, "dev-1", m_devices.get());
        else
            Corvane_GetDeviceList(&m_auth, m_devices.get());
        ASSERT_EQ(m_devices->count, 1) << (sub ? "sub-devices" : "devices");
        CorvDeviceItem expected = noDevice;
        std::strcpy(expected.iotId, sub ? "s-1" : "d-1");
        // Compares all bytes, including those behind a text's terminator, where a string
        // comparison would miss leftover 0xAB.
        EXPECT_EQ(std::memcmp(&m_devices->items[0], &expected, sizeof expected), 0)
            << (sub ? "sub-devices" : "devices");
    }
    // One query serves both calls; the card call takes its type and size from the last two values.
    const CorvRecordQuery query{0, 1000, 1, 10};
    for (const bool card : {false, true}) {
        std::memset(m_records.get(), 0xAB, sizeof *m_records);
        if (card)
            Corvane_QueryRecordList(&m_auth, "dev-1", &query, m_records.get());
        else
            Corvane_QueryCloudRecordList(&m_auth, "dev-1", &query, m_records.get());
        ASSERT_EQ(m_records->count, 1) << (card ? "card" : "cloud");
        CorvRecordItem expected{};
        if (card)
            expected.beginTime = 5;
        else
            std::strcpy(expected.fileName, "f");
        EXPECT_EQ(std::memcmp(&m_records->items[0], &expected, sizeof expected), 0) << (card ? "card" : "cloud");
    }
}

TEST_F(CorvListsTest, CardQueryAsksForAtMost128)
{
    StartCloud(GatewayDevices(0));
    // Asks for 500 where the gateway has 200, so 128 can only come from the client's own limit.
    // The request body is checked below to show that the limit is applied before sending and not
    // just to the answer.
    const CorvRecordQuery query{kRecordBase, kRecordBase + 1000 * 60, 1, 500};
    Corvane_QueryRecordList(&m_auth, "dev-1", &query, m_records.get());
    EXPECT_EQ(m_records->code, 200);
    EXPECT_EQ(m_records->count, 128);
    EXPECT_EQ(m_records->items[127].beginTime, kRecordBase + 127 * 60);
    EXPECT_EQ(m_records->items[127].type, 1);
    const corv::JsonPtr log(m_sim.Log());
    const auto entries = LogEntries(log.get(), kServicePath);
    ASSERT_EQ(entries.size(), 1u);
    const corv::JsonPtr body = LogBody(entries[0]);
    const cJSON* params = cJSON_GetObjectItem(body.get(), "params");
    EXPECT_EQ(LogText(params, "identifier"), "QueryRecordTimeList");
    EXPECT_EQ(cJSON_GetObjectItem(cJSON_GetObjectItem(params, "args"), "QuerySize")->valueint, 128);
}

TEST_F(CorvListsTest, CardTimeListOfSixHundredStoresFiveHundredTwelve)
{
    StartCloud(GatewayDevices(0));
    std::string times = "[";
    // The service sends 600 entries although 128 were asked for. What is stored is bounded by the
    // result's 512 slots, not by the query size, and the entries kept are the first ones: slot 511
    // begins at 511.
    for (int i = 0; i < 600; ++i)
        times += (i > 0 ? "," : "") + std::string("{\"Type\":3,\"BeginTime\":") + std::to_string(i) +
                 ",\"EndTime\":" + std::to_string(i + 1) + "}";
    ASSERT_TRUE(m_sim.Script(kServicePath, 200, R"({"code":200,"data":{"TimeList":)" + times + "]}}"));
    const CorvRecordQuery query{0, 1000, 3, 128};
    Corvane_QueryRecordList(&m_auth, "dev-1", &query, m_records.get());
    EXPECT_EQ(m_records->count, 512);
    EXPECT_EQ(m_records->items[511].beginTime, 511);
    EXPECT_EQ(m_records->items[511].type, 3);
}

// Recordings the answers hold in a form no recording has count for nothing; numbers that are no
// whole 32-bit value and years no recording has leave their fields as they were.
TEST_F(CorvListsTest, RecordListsCountOnlyTheRecordingsStored)
{
    StartCloud(GatewayDevices(0));
    const CorvRecordQuery query{0, 1000, 1, 10};
    // The number and the null are passed over, so "a" and "b" land in slots 0 and 1. The type
    // 4294967298 is 2^32 + 2: cut to 32 bits it would pass for a valid 2, so the field must stay
    // 0.
    ASSERT_TRUE(m_sim.Script(kCloudRecordPath, 200,
                             R"({"code":200,"data":{"recordFileList":[1,{"fileName":"a","recordType":2.5,)"
                             R"("beginTime":"-2147483648-1-1 0:0:0","endTime":"99999-1-1 0:0:0"},null,)"
                             R"({"fileName":"b","recordType":4294967298}]}})"));
    // A single object where the array belongs, here and in the first card answer, counts as no
    // recordings, though the call still reports 200.
    ASSERT_TRUE(m_sim.Script(kCloudRecordPath, 200, R"({"code":200,"data":{"recordFileList":{"fileName":"c"}}})"));
    ASSERT_TRUE(m_sim.Script(kServicePath, 200, R"({"code":200,"data":{"TimeList":{"Type":1,"BeginTime":5}}})"));
    ASSERT_TRUE(m_sim.Script(kServicePath, 200,
                             R"({"code":200,"data":{"TimeList":[1,{"Type":1e10,"BeginTime":5,"EndTime":6.5},"x"]}})"));

    // Zeroed before each query, so that fields left alone read as 0 and nothing from the query
    // before can satisfy a check.
    std::memset(m_records.get(), 0, sizeof *m_records);
    Corvane_QueryCloudRecordList(&m_auth, "dev-1", &query, m_records.get());
    EXPECT_EQ(m_records->count, 2);
    EXPECT_STREQ(m_records->items[0].fileName, "a");
    EXPECT_EQ(m_records->items[0].type, 0);
    EXPECT_EQ(m_records->items[0].beginTime, 0);
    EXPECT_EQ(m_records->items[0].endTime, 0);
    EXPECT_STREQ(m_records->items[1].fileName, "b");
    EXPECT_EQ(m_records->items[1].type, 0);

    std::memset(m_records.get(), 0, sizeof *m_records);
    Corvane_QueryCloudRecordList(&m_auth, "dev-1", &query, m_records.get());
    EXPECT_EQ(m_records->code, 200);
    EXPECT_EQ(m_records->count, 0);

    std::memset(m_records.get(), 0, sizeof *m_records);
    Corvane_QueryRecordList(&m_auth, "dev-1", &query, m_records.get());
    EXPECT_EQ(m_records->code, 200);
    EXPECT_EQ(m_records->count, 0);

    std::memset(m_records.get(), 0, sizeof *m_records);
    Corvane_QueryRecordList(&m_auth, "dev-1", &query, m_records.get());
    EXPECT_EQ(m_records->count, 1);
    EXPECT_EQ(m_records->items[0].type, 0);
    EXPECT_EQ(m_records->items[0].beginTime, 5);
    EXPECT_EQ(m_records->items[0].endTime, 0);
    EXPECT_EQ(Requests(kCloudRecordPath), 2u);
    EXPECT_EQ(Requests(kServicePath), 2u);
}

TEST_F(CorvListsTest, CardQueryFailureMessageAndUnsentQuery)
{
    StartCloud(GatewayDevices(0));
    // The transfer itself succeeds with 200; the failure is in the answer's own code, which must
    // reach the caller together with its message.
    ASSERT_TRUE(m_sim.Script(kServicePath, 200, R"({"code":9201,"message":"device offline"})"));
    const CorvRecordQuery query{0, 1000, 1, 10};
    Corvane_QueryRecordList(&m_auth, "dev-1", &query, m_records.get());
    EXPECT_EQ(m_records->code, 9201);
    EXPECT_STREQ(m_records->message, "device offline");
    EXPECT_EQ(m_records->count, 0);

    // Nothing listens on port 1 of loopback: the service call cannot be sent.
    std::strcpy(m_auth.apiBaseUrl, "https://127.0.0.1:1");
    Corvane_QueryRecordList(&m_auth, "dev-1", &query, m_records.get());
    // A query that could not be sent reports 400, which also replaces the 9201 left by the call
    // before.
    EXPECT_EQ(m_records->code, 400);
    EXPECT_EQ(m_records->count, 0);
}

struct TimeCase
{
    const char* text;
    // Seconds since the epoch in UTC; 0 is expected for a text that cannot be read.
    int32_t seconds;
};

// Fixes the process's time zone for one conversion and puts the old one back, so the expected
// seconds don't depend on the machine and other tests keep their zone.
class CorvCloudTimeText : public ::testing::TestWithParam<TimeCase>
{
protected:
    void SetUp() override
    {
        const char* zone = std::getenv("TZ");
        // Copied, because the pointer from getenv may no longer hold the old value once setenv has
        // changed the variable.
        m_savedZone = zone != nullptr ? zone : "";
        // Tells an unset variable from an empty one, so that TearDown can restore either.
        m_hadZone = zone != nullptr;
        setenv("TZ", "Europe/Berlin", 1);
        // Makes the C library take up the changed variable; the same is needed after restoring it.
        tzset();
    }
    void TearDown() override
    {
        if (m_hadZone)
            setenv("TZ", m_savedZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    std::string m_savedZone;
    bool m_hadZone = false;
};

TEST_P(CorvCloudTimeText, IsLocalTimeWithItsOwnDaylightSaving)
{
    EXPECT_EQ(corv::CloudTimeOf(GetParam().text), GetParam().seconds);
}

// In January Berlin is an hour ahead of UTC, so 3:04:05 is 02:04:05 UTC, or 1577930645. In July it
// is two hours ahead, and 03:04:05 becomes 01:04:05 UTC. Months and days are read with or without
// a leading zero, but a date without a time gives 0.
INSTANTIATE_TEST_SUITE_P(Berlin, CorvCloudTimeText,
                         ::testing::Values(TimeCase{"2020-1-2 3:04:05", 1577930645},
                                           TimeCase{"2020-07-02 03:04:05", 1593651845}, TimeCase{"2020-7-2", 0},
                                           TimeCase{"yesterday", 0}));

} // namespace
