// Cost of the binders' look-up by name on every call, against a call through a pointer resolved
// once: the play SDK's PlayApi_GetVolume and PlayApi_InputData (the per-packet call of every
// stream) through CPlaySdkApi, on the run tree's play SDK. Prints nanoseconds per call.

#include "CPlaySdkApi.h"
#include "RunTree.h"

#include <QCoreApplication>
#include <QLibrary>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int kCalls = 1000000;
constexpr int kPort = 0;

using Clock = std::chrono::steady_clock;

template <typename Call>
double NanosecondsPerCall(Call call)
{
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kCalls; ++i)
        call(i);
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kCalls;
}

void Report(const char* name, double bound_ns, double direct_ns)
{
    std::printf("%-20s binder %7.1f ns/call   resolved once %7.1f ns/call   look-up %7.1f ns\n", name, bound_ns,
                direct_ns, bound_ns - direct_ns);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString path = RunTree::BinFolder() + QStringLiteral("/SDK/libNyPlaySDK.so");
    auto module = std::make_unique<QLibrary>(path);
    if (!module->load()) {
        std::fprintf(stderr, "%s\n", qPrintable(module->errorString()));
        return 1;
    }
    const auto getVolume = reinterpret_cast<decltype(&::PlayApi_GetVolume)>(module->resolve("PlayApi_GetVolume"));
    const auto inputData = reinterpret_cast<decltype(&::PlayApi_InputData)>(module->resolve("PlayApi_InputData"));
    CPlaySdkApi api(0, std::move(module));

    volatile int sink = 0;
    Report("PlayApi_GetVolume", NanosecondsPerCall([&](int) { sink = sink + api.PlayApi_GetVolume(kPort); }),
           NanosecondsPerCall([&](int) { sink = sink + getVolume(kPort); }));

    // An open stream that is not played: every packet is buffered, none is decoded. The buffer
    // is emptied between rounds so that it never refuses.
    static const unsigned char kGarbage[64] = {};
    api.PlayApi_OpenStreamEx(kPort, 7680000, 0, nullptr, false, nullptr);
    const auto feedBound = [&](int i) {
        api.PlayApi_InputData(kPort, kGarbage, sizeof kGarbage, 0);
        if (i % 10000 == 0)
            api.PlayApi_ResetSourceBuffer(kPort);
    };
    const auto feedDirect = [&](int i) {
        inputData(kPort, kGarbage, sizeof kGarbage, 0);
        if (i % 10000 == 0)
            api.PlayApi_ResetSourceBuffer(kPort);
    };
    Report("PlayApi_InputData", NanosecondsPerCall(feedBound), NanosecondsPerCall(feedDirect));
    api.PlayApi_CloseStream(kPort);
    return 0;
}
