// libCorvaneGetUrl.so exports exactly its 18 functions under plain names.

#include "TestExports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Compares the symbols that DefinedExports reports for the built library with a fixed list, so a
// missing, added or renamed export fails the test.
TEST(CorvExports, ExactlyTheEighteenFunctions)
{
    const char* dist = std::getenv("WELO_DIST_DIR");
    // A fatal assertion, because building a std::string from a null pointer below would be
    // undefined behaviour; with the variable unset the test ends here.
    ASSERT_NE(dist, nullptr);
    std::vector<std::string> expected = {"Corvane_GetLiveUrl",
                                         "Corvane_GetCloudVodUrl",
                                         "Corvane_GetIotToken",
                                         "Corvane_GetSubDeviceList",
                                         "Corvane_GetDeviceList",
                                         "Corvane_QueryRecordList",
                                         "Corvane_ThingSetProperty",
                                         "Corvane_ThingGetProperty",
                                         "Corvane_ThingService",
                                         "Corvane_GetTalkUrl",
                                         "Corvane_GetLocalVodUrl",
                                         "Corvane_QueryCloudRecordList",
                                         "Corvane_AEPAuth",
                                         "Corvane_GetGUID",
                                         "Corvane_ThingGetExtProperty",
                                         "Corvane_ThingSetExtProperty",
                                         "Corvane_GetOAToken",
                                         "Corvane_P2PUpStream"};
    // Vector equality depends on order, so sorting lets the list above stand in any order; the
    // match needs DefinedExports to return its names in ascending order too.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(DefinedExports(std::string(dist) + "/bin/libCorvaneGetUrl.so"), expected);
}

} // namespace
