// libCorvanePlaysdk.so exports exactly its 26 functions, and plain C99 code can use its header.
#include "CorvanePlaysdk.h"
#include "TestExports.h"
#include "corvplay_c99.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <dlfcn.h>

namespace {

// What the library handed FFmpeg's av_jni_set_java_vm, and FFmpeg's answer.
struct JvmHandOver
{
    // Counted over the whole process and never set back, so the expected 1 holds only while a
    // single test hands over a machine.
    int calls = 0;
    void* vm = nullptr;
    void* logContext = nullptr;
    int answer = 0;
};
JvmHandOver g_jvmHandOver;

} // namespace

// Seen by the library in place of FFmpeg's own, which it then calls: the call is watched, not
// replaced.
extern "C" __attribute__((visibility("default"))) int av_jni_set_java_vm(void* vm, void* log_ctx)
{
    using SetJavaVm = int (*)(void*, void*);
    // RTLD_NEXT searches the objects loaded after this one and so finds FFmpeg's definition. An
    // ordinary lookup could return this very function, which would then call itself without end.
    // The static keeps the pointer, so the search runs once.
    static const auto ffmpeg = reinterpret_cast<SetJavaVm>(dlsym(RTLD_NEXT, "av_jni_set_java_vm"));
    ++g_jvmHandOver.calls;
    g_jvmHandOver.vm = vm;
    g_jvmHandOver.logContext = log_ctx;
    // Without a next definition the answer is 1, which is neither success (0) nor one of FFmpeg's
    // negative error codes, so it can't pass for an answer of FFmpeg's.
    g_jvmHandOver.answer = ffmpeg ? ffmpeg(vm, log_ctx) : 1;
    return g_jvmHandOver.answer;
}

namespace {

TEST(CorvPlayExports, ExactlyTheTwentySixFunctions)
{
    const char* dist = std::getenv("WELO_DIST_DIR");
    // Ends the test here when the variable is unset, because building a std::string from a null
    // pointer below is undefined.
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
    // Vectors compare position by position, so sorting lets the list above stand in any order.
    // DefinedExports has to give its names in this same order for the two to match.
    std::sort(expected.begin(), expected.end());
    // Equality fails on an extra export as well as on a missing one.
    EXPECT_EQ(DefinedExports(std::string(dist) + "/bin/libCorvanePlaysdk.so"), expected);
}

TEST(CorvPlayExports, CallerInPlainC99OpensAndClosesAPlayer)
{
    EXPECT_GT(CorvPlayC99OpenAndClose(), 0);
}

// FFmpeg without Java support (every build but Android's) refuses the machine; the function
// answers true all the same.
TEST(CorvPlayExports, SetJvmHandsTheMachineToFfmpegWithoutALogContext)
{
    // Only the address matters: it is a non-null pointer to recognise again, and an FFmpeg without
    // Java support refuses it without reading it.
    int machine = 0;
    // Filled beforehand, since the field starts as null: the null expected below can then only
    // come from the call itself.
    g_jvmHandOver.logContext = &machine;
    EXPECT_TRUE(Corv_Play_SetJVM(&machine));
    EXPECT_EQ(g_jvmHandOver.calls, 1);
    EXPECT_EQ(g_jvmHandOver.vm, &machine);
    EXPECT_EQ(g_jvmHandOver.logContext, nullptr);
    // Shows that the call went through to FFmpeg: the field would be 0 had the function above not
    // run, and 1 had it found no FFmpeg.
    EXPECT_EQ(g_jvmHandOver.answer, -ENOSYS); // AVERROR(ENOSYS)
}

} // namespace
