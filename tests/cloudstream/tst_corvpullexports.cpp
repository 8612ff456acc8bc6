// libCorvanePullStream.so through its exports alone: the exported names, the libraries it needs,
// a plain C99 caller, and the checks the exports make before anything else is touched.
#include "CorvanePullStream.h"
#include "TestExports.h"
#include "corvpull_c99.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Checks the built library from outside in two ways. Some tests read the file under WELO_DIST_DIR,
// its symbols and its dynamic section; the path is empty when that variable is unset. The others
// call the exported functions without opening a stream, so the answers come from argument checks
// and from the handling of unknown ports. The dump directory belongs to the whole process and not
// to a port, so the steps of its test build on one another.
std::string Library()
{
    const char* dist = std::getenv("WELO_DIST_DIR");
    return dist ? std::string(dist) + "/bin/libCorvanePullStream.so" : std::string();
}

// Reads the dynamic section line by line: "(NEEDED) Shared library: [libm.so.6]" gives libm.so.6,
// the text between the brackets. The single quotes keep a path with spaces one shell argument. If
// the pipe can't be opened the list is empty, so the caller's search fails for each name.
std::vector<std::string> NeededLibraries(const std::string& library)
{
    std::vector<std::string> names;
    FILE* pipe = popen(("readelf -d '" + library + "'").c_str(), "r");
    if (pipe == nullptr)
        return names;
    char line[512] = {};
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        const std::string text(line);
        const std::string::size_type open = text.find("(NEEDED)");
        const std::string::size_type from = text.find('[');
        const std::string::size_type to = text.find(']');
        // Other entries, such as SONAME, have brackets too, so the tag is required as well.
        if (open != std::string::npos && from != std::string::npos && to > from)
            names.push_back(text.substr(from + 1, to - from - 1));
    }
    pclose(pipe);
    return names;
}

TEST(CorvPullExports, ExactlyTheStreamFunctions)
{
    std::vector<std::string> expected = {
        "Corv_Stream_Init", "Corv_Stream_Exit", "Corv_Stream_SetLogLevel", "Corv_Stream_SetDisplayCallBack",
        "Corv_Stream_SetAudioCallBack", "Corv_Stream_SetEventCallBack", "Corv_Stream_SetStreamCallBack",
        "Corv_Stream_P2P_SetSignalCallBack", "Corv_Stream_SetQkDumpDir", "Corv_Stream_GetQkDumpDir",
        "Corv_Stream_QkDumpEnabled", "Corv_Stream_SetDecStrategy", "Corv_Stream_SetDisplyBuf", "Corv_Stream_SetJVM",
        "Corv_Stream_StopSound", "Corv_Stream_Open", "Corv_Stream_Open_Ext", "Corv_Stream_Open_HLS", "Corv_Stream_P2P_Open",
        "Corv_Stream_RealPlay", "Corv_Stream_Talk", "Corv_Stream_LocalVod", "Corv_Stream_CloudVod",
        "Corv_Stream_Close", "Corv_Stream_Seek", "Corv_Stream_Pause", "Corv_Stream_SetSpeed",
        "Corv_Stream_GetDuration", "Corv_Stream_GetCurrentDuration", "Corv_Stream_GetPlayInfo",
        "Corv_Stream_StartConvMp4", "Corv_Stream_StopConvMp4", "Corv_Stream_SetTalkFormat",
        "Corv_Stream_SendTalkData", "Corv_Stream_SetColor", "Corv_Stream_GetColor", "Corv_Stream_GetDecType",
        "Corv_Stream_LockAndGetBuffer", "Corv_Stream_ReleaseBuffer", "Corv_Stream_PlaySound",
        "Corv_Stream_P2P_GetConnType", "Corv_Stream_P2P_HandleSignalMsg", "Corv_Stream_ConvertToJPG", "Corv_Stream_CreateSessionByAuth",
        "Corv_Stream_GetDeviceList", "Corv_Stream_GetSubDeviceList", "Corv_Stream_QueryRecordList",
        "Corv_Stream_QueryCloudRecordList", "Corv_Stream_ThingSetProperty", "Corv_Stream_ThingSetExtProperty",
        "Corv_Stream_ThingGetProperty", "Corv_Stream_ThingGetExtProperty", "Corv_Stream_ThingService"};
    // The vectors are compared position by position, so the list, grouped by topic above, must be
    // in the sorted order DefinedExports gives. A missing export fails the test as much as an
    // extra one.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(DefinedExports(Library()), expected);
}

TEST(CorvPullExports, NeedsItsThreeSisterLibraries)
{
    const std::vector<std::string> needed = NeededLibraries(Library());
    // Each name is searched for on its own, so further dependencies such as the C library are
    // allowed.
    for (const char* sister : {"libCorvanePlaysdk.so", "libCorvaneGetUrl.so", "libPeerConnectionSdk.so"})
        EXPECT_NE(std::find(needed.begin(), needed.end(), sister), needed.end()) << sister;
}

TEST(CorvPullExports, CallerInPlainC99)
{
    EXPECT_EQ(CorvPullC99Calls(), 1);
}

struct ColourCase
{
    // In the argument order of Corv_Stream_SetColor, after the port.
    int values[4];
    bool accepted;
};

class CorvPullColour : public ::testing::TestWithParam<ColourCase>
{
};

// A port without a stream answers true once the values pass the check, so false can only come
// from the range check itself.
TEST_P(CorvPullColour, RangeCheckedBeforeThePlayer)
{
    const ColourCase& c = GetParam();
    EXPECT_EQ(Corv_Stream_SetColor(987, c.values[0], c.values[1], c.values[2], c.values[3]), c.accepted);
}

// 0 and 128 are the accepted ends of the range. Each refused case puts one value just outside, -1
// or 129, in a different position and leaves the rest at 64, so a failure points to the argument
// whose check is wrong.
INSTANTIATE_TEST_SUITE_P(Edges, CorvPullColour,
                         ::testing::Values(ColourCase{{0, 0, 0, 0}, true}, ColourCase{{128, 128, 128, 128}, true},
                                           ColourCase{{-1, 64, 64, 64}, false}, ColourCase{{64, -1, 64, 64}, false},
                                           ColourCase{{64, 64, 129, 64}, false}, ColourCase{{64, 64, 64, 129}, false}));

TEST(CorvPullExports, DumpDirectoryOf511IsKeptAndLongerOrNullDisables)
{
    const std::string first(511, 'd');
    Corv_Stream_SetQkDumpDir(first.c_str(), 511);
    EXPECT_TRUE(Corv_Stream_QkDumpEnabled());
    EXPECT_EQ(std::string(Corv_Stream_GetQkDumpDir()), first);

    const std::string longer(600, 'x');
    // 512 is one more than the longest accepted length. The refusal turns the dump off but leaves
    // the earlier directory readable, so the getter alone doesn't tell whether dumping is on.
    Corv_Stream_SetQkDumpDir(longer.c_str(), 512);
    EXPECT_FALSE(Corv_Stream_QkDumpEnabled());
    EXPECT_EQ(std::string(Corv_Stream_GetQkDumpDir()), first);

    // A valid directory, 9 characters long, turns the dump on again after a refusal.
    Corv_Stream_SetQkDumpDir("/tmp/dump", 9);
    EXPECT_TRUE(Corv_Stream_QkDumpEnabled());
    Corv_Stream_SetQkDumpDir(nullptr, 4);
    EXPECT_FALSE(Corv_Stream_QkDumpEnabled());
    EXPECT_EQ(std::string(Corv_Stream_GetQkDumpDir()), "/tmp/dump");
}

TEST(CorvPullExports, PortsWithoutAStream)
{
    int info[2] = {-5, -5};
    int brightness = -7;
    EXPECT_TRUE(Corv_Stream_Close(555));
    EXPECT_FALSE(Corv_Stream_GetPlayInfo(555, info));
    EXPECT_FALSE(Corv_Stream_Seek(555, 1000));
    EXPECT_EQ(Corv_Stream_GetDuration(555), 0.0);
    EXPECT_EQ(Corv_Stream_P2P_GetConnType(555), 2);
    // One variable serves as all four outputs, so the single check for -7 covers a write through
    // any of them.
    EXPECT_TRUE(Corv_Stream_GetColor(555, &brightness, &brightness, &brightness, &brightness));
    EXPECT_EQ(brightness, -7);
    int width = 0;
    int height = 0;
    EXPECT_EQ(Corv_Stream_LockAndGetBuffer(555, &width, &height), nullptr);
    EXPECT_FALSE(Corv_Stream_ReleaseBuffer(555));
}

} // namespace
