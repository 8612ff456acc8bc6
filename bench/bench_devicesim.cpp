// One device simulator serving 16 and 64 channels at 25 fps through NySDK: the simulator's
// CPU per second, the login time and the time from opening a live stream to its first key
// frame, on loopback.

#include "DeviceSimProcess.h"
#include "NySdkLibrary.h"
#include "NyStreamFormat.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kLogins = 20;
constexpr int kCpuWindow_ms = 5000;
constexpr int kFirstFrameWait_ms = 60000;

struct StreamProbe
{
    QElapsedTimer opened;
    std::atomic<qint64> first_key_us{-1};
    std::atomic<long long> frames{0};
};

int OnData(int /*real_play*/, int data_type, const unsigned char* /*buffer*/, int /*length*/, void* user)
{
    auto* probe = static_cast<StreamProbe*>(user);
    ++probe->frames;
    qint64 none = -1;
    if (data_type == NY_FRAME_KEY)
        probe->first_key_us.compare_exchange_strong(none, probe->opened.nsecsElapsed() / 1000);
    return 0;
}

// User plus system CPU time of a process, in clock ticks.
long long CpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // After the command: state is field 0, utime field 11, stime field 12.
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

struct Figures
{
    double median_ms = 0;
    double max_ms = 0;
};

Figures Summarise(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? Figures{} : Figures{values[values.size() / 2], values.back()};
}

// Opens one main stream per channel and waits for every first key frame.
bool OpenAll(NySdkLibrary& sdk, int login, int channels, std::vector<StreamProbe>& probes, std::vector<int>& handles,
             Figures* first_key)
{
    probes = std::vector<StreamProbe>(static_cast<size_t>(channels));
    handles.assign(static_cast<size_t>(channels), 0);
    for (int channel = 0; channel < channels; ++channel) {
        int error = -1;
        probes[channel].opened.start();
        handles[channel] = sdk.Brav_StartRealPlay(login, channel, 1, 0, &OnData, &probes[channel], &error);
        if (!handles[channel])
            return false;
    }
    QElapsedTimer waited;
    waited.start();
    std::vector<double> times;
    for (const StreamProbe& probe : probes) {
        while (probe.first_key_us < 0 && waited.elapsed() < kFirstFrameWait_ms)
            QThread::msleep(5);
        times.push_back(probe.first_key_us / 1000.0);
    }
    *first_key = Summarise(times);
    return std::all_of(probes.begin(), probes.end(), [](const StreamProbe& probe) { return probe.first_key_us >= 0; });
}

void CloseAll(NySdkLibrary& sdk, const std::vector<int>& handles)
{
    for (int handle : handles)
        sdk.Brav_StopRealPlay(handle, 0, 0);
}

bool Run(NySdkLibrary& sdk, int channels)
{
    DeviceSimProcess sim;
    const QByteArray config = QStringLiteral(R"({"devices": [{"id": 1, "port": 0, "password": "bench",
        "analog_channels": %1, "main_stream": "704x576", "sub_stream": "352x288"}]})")
                                  .arg(channels)
                                  .toUtf8();
    if (!sim.Start(config)) {
        std::fprintf(stderr, "the simulator did not start\n");
        return false;
    }
    std::vector<double> login_ms;
    int login = 0;
    for (int i = 0; i < kLogins; ++i) {
        DEVLOGININFO info{};
        int error = 32;
        QElapsedTimer timer;
        timer.start();
        login = sdk.Brav_LoginDevice("127.0.0.1", sim.DevicePort(1), "admin", "bench", &info, &error, 0);
        login_ms.push_back(timer.nsecsElapsed() / 1e6);
        if (!login)
            return false;
        if (i + 1 < kLogins)
            sdk.Brav_Logout(login);
    }
    const Figures login_figures = Summarise(login_ms);

    std::vector<StreamProbe> probes;
    std::vector<int> handles;
    Figures cold;
    if (!OpenAll(sdk, login, channels, probes, handles, &cold))
        return false;
    CloseAll(sdk, handles);
    Figures warm;
    if (!OpenAll(sdk, login, channels, probes, handles, &warm))
        return false;

    QThread::msleep(1000); // let every stream settle into its pace
    long long frames_before = 0;
    for (const StreamProbe& probe : probes)
        frames_before += probe.frames;
    const long long ticks_before = CpuTicks(sim.Pid());
    QElapsedTimer window;
    window.start();
    QThread::msleep(kCpuWindow_ms);
    const long long ticks_after = CpuTicks(sim.Pid());
    const double seconds = window.elapsed() / 1000.0;
    long long frames_after = 0;
    for (const StreamProbe& probe : probes)
        frames_after += probe.frames;
    const double cpu_percent = 100.0 * (ticks_after - ticks_before) / sysconf(_SC_CLK_TCK) / seconds;
    CloseAll(sdk, handles);
    sdk.Brav_Logout(login);

    std::printf("%2d channels, main stream 704x576 at 25 fps\n", channels);
    std::printf("  simulator CPU:                 %.1f%% of one core (%.1f ms per second)\n", cpu_percent,
                cpu_percent * 10);
    std::printf("  frames received:               %.0f per second (%.1f per channel)\n",
                (frames_after - frames_before) / seconds, (frames_after - frames_before) / seconds / channels);
    std::printf("  login:                         median %.2f ms, max %.2f ms (%d logins)\n", login_figures.median_ms,
                login_figures.max_ms, kLogins);
    std::printf("  open to first key frame, cold: median %.1f ms, max %.1f ms (clips encoded on demand)\n",
                cold.median_ms, cold.max_ms);
    std::printf("  open to first key frame, warm: median %.1f ms, max %.1f ms (clips cached)\n", warm.median_ms,
                warm.max_ms);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    NySdkLibrary sdk;
    if (!sdk.Load(DeviceSimProcess::BinFolder()) || !sdk.Brav_InitSDK(0)) {
        std::fprintf(stderr, "cannot load NySDK: %s\n", qPrintable(sdk.ErrorString()));
        return 1;
    }
    std::printf("Device simulator bench (%d cores)\n", QThread::idealThreadCount());
    bool ok = true;
    for (int channels : {16, 64})
        ok = Run(sdk, channels) && ok;
    sdk.Brav_UnInitSDK();
    return ok ? 0 : 1;
}
