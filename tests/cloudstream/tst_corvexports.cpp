// libCorvaneGetUrl.so exports exactly its 18 functions under plain names.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The defined dynamic symbols of a library, as nm lists them, sorted.
std::vector<std::string> DefinedExports(const std::string& library)
{
    std::vector<std::string> names;
    FILE* pipe = popen(("nm -D --defined-only '" + library + "'").c_str(), "r");
    if (pipe == nullptr)
        return names;
    char line[512] = {};
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        const std::string::size_type space = text.rfind(' ');
        names.push_back(space == std::string::npos ? text : text.substr(space + 1));
    }
    pclose(pipe);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CorvExports, ExactlyTheEighteenFunctions)
{
    const char* dist = std::getenv("WELO_DIST_DIR");
    ASSERT_NE(dist, nullptr);
    std::vector<std::string> expected = {
        "Corvane_GetLiveUrl",           "Corvane_GetCloudVodUrl",    "Corvane_GetIotToken",
        "Corvane_GetSubDeviceList",     "Corvane_GetDeviceList",     "Corvane_QueryRecordList",
        "Corvane_ThingSetProperty",     "Corvane_ThingGetProperty",  "Corvane_ThingService",
        "Corvane_GetTalkUrl",           "Corvane_GetLocalVodUrl",    "Corvane_QueryCloudRecordList",
        "Corvane_AEPAuth",              "Corvane_GetGUID",           "Corvane_ThingGetExtProperty",
        "Corvane_ThingSetExtProperty",  "Corvane_GetOAToken",        "Corvane_P2PUpStream"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(DefinedExports(std::string(dist) + "/bin/libCorvaneGetUrl.so"), expected);
}

} // namespace
