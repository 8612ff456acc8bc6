// libCorvanePlaysdk.so exports exactly its 26 functions, and plain C99 code can use its header.
#include "TestExports.h"
#include "corvplay_c99.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(CorvPlayExports, ExactlyTheTwentySixFunctions)
{
    const char* dist = std::getenv("WELO_DIST_DIR");
    ASSERT_NE(dist, nullptr);
    std::vector<std::string> expected = {"Corv_Play_SetDisplayCallBack",
                                         "Corv_Play_SetAudioCallBack",
                                         "Corv_Play_SetEventCallBack",
                                         "Corv_Play_OpenStream",
                                         "Corv_Play_CloseStream",
                                         "Corv_Play_InputFrame",
                                         "Corv_Play_PlaySound",
                                         "Corv_Play_StopSound",
                                         "Corv_Play_SetSpeed",
                                         "Corv_Play_Pause",
                                         "Corv_Play_PlayOne",
                                         "Corv_Play_Reset",
                                         "Corv_Play_GetCurTime",
                                         "Corv_Play_GetPlayInfo",
                                         "Corv_Play_StartConvMp4",
                                         "Corv_Play_StopConvMp4",
                                         "Corv_Play_GetRemainFrameCount",
                                         "Corv_Play_SetLogLevel",
                                         "Corv_Play_SetColor",
                                         "Corv_Play_GetColor",
                                         "Corv_Play_SetJVM",
                                         "Corv_Play_SetDecType",
                                         "Corv_Play_GetDecType",
                                         "Corv_Play_SetDisplyBuf",
                                         "Corv_Play_LockAndGetBuffer",
                                         "Corv_Play_ReleaseBuffer"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(DefinedExports(std::string(dist) + "/bin/libCorvanePlaysdk.so"), expected);
}

TEST(CorvPlayExports, CallerInPlainC99OpensAndClosesAPlayer)
{
    EXPECT_GT(CorvPlayC99OpenAndClose(), 0);
}

} // namespace
