/*
 * Plays out named ways for a process to end with PlayApi sound or capture closed, or still open.
 * RunIfAsked picks one from the command line, runs it with or without a QCoreApplication and
 * reports an exit code, while Names and Captures let a caller list the scenarios and tell which
 * involve capture. The capture callback and the waiting code share a buffer count that is never
 * reset, so each scenario needs a process of its own.
 */
#include "PlaySdkExitScenarios.h"

#include "NyTestStream.h"
#include "PlayApi.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

constexpr int kTalkPort = 99;
constexpr int kAudioFrames = 10;
constexpr auto kFirstBufferWait = std::chrono::seconds(20);

// One row of the table. The flags steer RunIfAsked and Captures; run returns false when a call
// fails, and leaves open whatever the scenario does not close itself.
struct Scenario
{
    const char* name;
    bool application; // a QCoreApplication exists
    bool eventLoop;   // its event loop runs and quits before the end
    bool captures;    // capture delivers or is opened
    bool (*run)();
};

// Guards g_buffers, which the callback changes while CaptureRunning waits on it.
std::mutex g_captureMutex;
std::condition_variable g_captured;
int g_buffers = 0;

int OnCapture(const char*, int, void*)
{
    std::lock_guard<std::mutex> lock(g_captureMutex);
    ++g_buffers;
    g_captured.notify_all();
    return 0;
}

// Capture that has delivered, so the end meets the stream while it reads.
bool CaptureRunning()
{
    if (!PlayApi_OpenAudioRecord(&OnCapture, 16, 8000, 320, 0, nullptr))
        return false;
    std::unique_lock<std::mutex> lock(g_captureMutex);
    // The count is tested before waiting, so a buffer delivered earlier is not missed; after the
    // time limit without one the result is false.
    return g_captured.wait_for(lock, kFirstBufferWait, [] { return g_buffers > 0; });
}

// Opens the port, starts play and turns on sound before feeding frames stamped 40 ms apart.
// Nothing is closed on return, which is what the scenarios that leave sound open depend on.
bool TalkPortSounding()
{
    if (!PlayApi_OpenStream(kTalkPort, nullptr, 0, 1024000) || !PlayApi_StartPlay(kTalkPort, 0) ||
        !PlayApi_PlaySound(kTalkPort))
        return false;
    for (int i = 0; i < kAudioFrames; ++i) {
        const std::vector<uint8_t> audio = NyTestStream::AudioFrame(1600000000000 + i * 40, 320);
        if (!PlayApi_InputData(kTalkPort, audio.data(), int(audio.size()), 0))
            return false;
    }
    return true;
}

bool SoundClosed()
{
    // Undoes the opening in reverse: sound first, then play, then the stream. The chain stops at
    // the first call that fails.
    return TalkPortSounding() && PlayApi_StopSoundShare(kTalkPort) && PlayApi_StopSound() &&
           PlayApi_StopPlay(kTalkPort) && PlayApi_CloseStream(kTalkPort);
}

bool CaptureClosed()
{
    // Closes at once, without waiting for a buffer, so this covers a capture that may not have
    // delivered yet.
    return PlayApi_OpenAudioRecord(&OnCapture, 16, 8000, 320, 0, nullptr) && PlayApi_CloseAudioRecord();
}

bool TalkLeftOpen()
{
    return TalkPortSounding() && CaptureRunning();
}

const Scenario kScenarios[] = {
    {"sound closed", true, false, false, &SoundClosed},
    {"sound left open", true, false, false, &TalkPortSounding},
    {"capture left open", true, false, true, &CaptureRunning},
    {"capture closed", true, false, true, &CaptureClosed},
    {"talk left open", true, false, true, &TalkLeftOpen},
    {"talk left open, event loop quit", true, true, true, &TalkLeftOpen},
    {"talk left open, no application", false, false, true, &TalkLeftOpen},
};

} // namespace

QStringList PlaySdkExitScenarios::Names()
{
    QStringList names;
    for (const Scenario& scenario : kScenarios)
        names << QString::fromLatin1(scenario.name);
    return names;
}

bool PlaySdkExitScenarios::Captures(const QString& name)
{
    for (const Scenario& scenario : kScenarios) {
        if (name == QLatin1String(scenario.name))
            return scenario.captures;
    }
    // An unknown name counts as not capturing.
    return false;
}

// Returns false when the arguments do not ask for a scenario, leaving exitCode untouched so the
// caller can carry on as usual. True means the request was handled; exitCode is set to failure
// first, so an unknown name or a failed run reports failure.
bool PlaySdkExitScenarios::RunIfAsked(int argc, char** argv, int* exitCode)
{
    if (argc != 3 || std::strcmp(argv[1], kOption) != 0)
        return false;
    *exitCode = kFailed;
    for (const Scenario& scenario : kScenarios) {
        if (std::strcmp(argv[2], scenario.name) != 0)
            continue;
        if (!scenario.application) {
            *exitCode = scenario.run() ? 0 : kFailed;
            return true;
        }
        // Destroyed when this function returns, with the scenario's sound or capture possibly
        // still open.
        QCoreApplication app(argc, argv);
        if (!scenario.run())
            return true;
        if (scenario.eventLoop) {
            // The timer cannot fire before exec() runs the loop, so the quit is not lost and the
            // loop ends on its first round.
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
            *exitCode = app.exec();
        } else {
            *exitCode = 0;
        }
        return true;
    }
    return true;
}
