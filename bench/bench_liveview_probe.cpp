// End-to-end probe of live view, headless: a device simulator with one device of N channels, an
// organisation folder naming it, the SDKs of the run tree, the device logged in through NySDK,
// and N offscreen windows opened through message 160 of the logic hub as the pages open them.
// Once every window shows a picture it watches them play for S seconds, then prints, per window,
// the pictures shown (the window's paints: what reaches the screen, not what was decoded), the
// time from the open to the first one and the rate over those seconds, then the lowest rate, the
// CPU used while playing, the CPU the opens took and the client's resident memory grown per
// window since before the opens; it can save one window as PNG. With --alarms N the events page
// lists N alarms of the device before the opens, as a client that has run for a
// while holds them, and the client's whole resident memory is printed at the end.
//
// The simulator encodes each channel's picture loop once, when the channel is first asked for;
// unless --cold is given, every channel is asked for once before the measurement, so the first
// picture times are the client's own.
//
//   bench_liveview_probe [--channels N] [--seconds S] [--size WxH] [--png file] [--cold] [--alarms N]
#include "BenchEventRows.h"
#include "BenchGoal.h"
#include "BenchMemory.h"
#include "BenchTiming.h"
#include "CDataCenter.h"
#include "CDecodeManager.h"
#include "CGlobalContext.h"
#include "CHandleRegistry.h"
#include "CLogicMdl.h"
#include "CNetSdkApi.h"
#include "CRealPlayMdl.h"
#include "CSdkManager.h"
#include "DeviceRef.h"
#include "DeviceSimProcess.h"
#include "DeviceStatus.h"
#include "FixtureTree.h"
#include "MessageView.h"
#include "NewPlayer.h"
#include "RealPlayMessages.h"
#include "VideoWindow.h"
#include "WndKind.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kMaxWindows = 64;
constexpr int kDeviceId = 1;
constexpr int kAlarmTypes = 2;
constexpr int kAlarmListWait_ms = 120000;
constexpr int kAllShownWait_ms = 60000;
// The whole client's memory with 64 windows playing and 10,000 alarms listed.
constexpr double kClientMemoryGoal_MB = 600;

BenchClock::time_point g_start;

qint64 MicrosecondsSinceStart()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(BenchClock::now() - g_start).count();
}

double CpuSeconds(const QString& statPath)
{
    QFile stat(statPath);
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
    return fields.size() > 13 ? (fields[11].toDouble() + fields[12].toDouble()) / sysconf(_SC_CLK_TCK) : 0;
}

QByteArray SimConfig(int channels, const QString& size)
{
    return QStringLiteral(R"({"control_port": 0, "devices": [{"id": 1, "name": "Probe", "port": 0, "password": "probe",
        "analog_channels": %1, "main_stream": "%2"}]})")
        .arg(channels)
        .arg(size)
        .toUtf8();
}

// The organisation folder the program would load: Config.ini and a data.xml naming the device.
void WriteOrganisation(const FixtureTree& tree, int port, int channels)
{
    tree.WriteConfig("[System]\nLanguage=English\n");
    tree.WriteFile(QStringLiteral("Organization/data.xml"),
                   QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"10\"/>\n<OrgInfo>\n"
                                  "<Org ID=\"0\" OrgID=\"0\" OrgName=\"Root\" OrgType=\"0\"></Org>\n</OrgInfo>\n"
                                  "<DeviceInfo>\n<Device ID=\"1\" bIp=\"0\" MAC=\"\" DevName=\"Probe\" "
                                  "Adress=\"127.0.0.1\" Port=\"%1\" UserName=\"admin\" PassWord=\"probe\" "
                                  "TotalChannel=\"%2\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"0\" "
                                  "DevType=\"1\" OrgID=\"0\"/>\n</DeviceInfo>\n")
                       .arg(port)
                       .arg(channels)
                       .toUtf8());
}

bool LoginDevice(CSdkManager& sdkManager, int port)
{
    CNetSdkApi* const netSdk = sdkManager.GetNetSdk(0);
    DEVLOGININFO info{};
    int error = -1;
    const int login = netSdk ? netSdk->Brav_LoginDevice("127.0.0.1", port, "admin", "probe", &info, &error, 0) : 0;
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(kDeviceId));
    if (login == 0 || !device)
        return false;
    device->LoginHandle = login;
    CDataCenter::GetInstance()->SetDeviceStatus(kDeviceId, DEVICE_LOGGED_IN);
    return true;
}

std::array<std::atomic<int>, kMaxWindows> g_warmPackets{};

// The user value is the channel's counter: NySDK hands data only to a stream with a user value
// set, so a channel number (0 for the first) would leave that channel silent.
int OnWarmData(int, int, const unsigned char*, int, void* user)
{
    ++*static_cast<std::atomic<int>*>(user);
    return 1;
}

// Streams every channel until its first packet arrived, then stops them again.
void WarmSimulator(CSdkManager& sdkManager, int channels)
{
    CNetSdkApi* const netSdk = sdkManager.GetNetSdk(0);
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(kDeviceId));
    std::vector<int> handles;
    for (int channel = 0; channel < channels; ++channel) {
        int error = -1;
        handles.push_back(netSdk->Brav_StartRealPlay(device->LoginHandle, channel, 1, 0, &OnWarmData,
                                                     &g_warmPackets[static_cast<size_t>(channel)], &error));
    }
    const bool warm = QTest::qWaitFor(
        [&] {
            for (int channel = 0; channel < channels; ++channel) {
                if (g_warmPackets[static_cast<size_t>(channel)] == 0)
                    return false;
            }
            return true;
        },
        60000);
    if (!warm)
        std::printf("warming: not every channel sent a packet within 60 s\n");
    for (int channel = 0; channel < channels; ++channel)
        netSdk->Brav_StopRealPlay(handles[static_cast<size_t>(channel)], device->LoginHandle, channel);
}

// Counts each window's paints. Installed on the application, it sees them before the renderer's
// own filter on the window, which takes the paints it draws.
class ShownPictures : public QObject
{
public:
    explicit ShownPictures(const std::vector<std::unique_ptr<VideoWindow>>& windows)
        : counts(windows.size(), 0)
    {
        for (size_t index = 0; index < windows.size(); ++index)
            m_slots[windows[index].get()] = index;
    }

    std::vector<int> counts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const auto found = m_slots.find(watched);
            if (found != m_slots.end())
                ++counts[found->second];
        }
        return false;
    }

private:
    std::unordered_map<const QObject*, size_t> m_slots;
};

Inner_Msg_t OpenMessage(int channel, VideoWindow& window, int32_t windowKey)
{
    Inner_Msg_t message;
    std::memset(&message, 0, sizeof(message));
    message.nMsgId = MSG_REALPLAY_OPEN;
    message.nMsgType = INNER_MSG_NOTIFY;
    RealPlayOpenMsg open;
    open.channel = channel;
    open.streamType = 1;
    open.wndKind = WND_KIND_LIVE;
    open.wndKey = windowKey;
    open.wndHandle = static_cast<int32_t>(window.winId());
    open.deviceId = kDeviceId;
    open.wndNo = 1000 + channel;
    // No drawing callback (drawBackKey 0): live view windows have none, and one has every picture
    // converted as it comes, for the callback to see each once.
    WriteMsg(open, message);
    return message;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("channels"), QStringLiteral("Windows and channels."), QStringLiteral("N"), "4"});
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("Seconds of viewing."), QStringLiteral("S"), "10"});
    parser.addOption({QStringLiteral("size"), QStringLiteral("Main stream size."), QStringLiteral("WxH"), "704x576"});
    parser.addOption({QStringLiteral("png"), QStringLiteral("Save window 1 as PNG."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("cold"), QStringLiteral("Measure with the simulator's loops not yet encoded.")});
    parser.addOption({QStringLiteral("alarms"), QStringLiteral("Alarms listed on the events page."), QStringLiteral("N"), "0"});
    parser.process(application);
    const int channels = qBound(1, parser.value(QStringLiteral("channels")).toInt(), kMaxWindows);
    const int seconds = qMax(1, parser.value(QStringLiteral("seconds")).toInt());
    const int alarms = qMax(0, parser.value(QStringLiteral("alarms")).toInt());

    NewPlayer::GetInstance();
    DeviceSimProcess sim;
    if (!sim.Start(SimConfig(channels, parser.value(QStringLiteral("size"))))) {
        std::fprintf(stderr, "the device simulator did not start\n");
        return 1;
    }
    FixtureTree tree;
    WriteOrganisation(tree, sim.DevicePort(kDeviceId), channels);
    CGlobalContext::CreateInstance(tree.ProgramFolder());
    CDataCenter::GetInstance()->LoadAll();
    const QString programFolder = DeviceSimProcess::BinFolder();
    CSdkManager sdkManager([programFolder] { return programFolder; });
    sdkManager.Init();
    CDecodeManager pool(&sdkManager, [] { return QDateTime::currentSecsSinceEpoch(); });
    pool.CreateChannels(CDecodeManager::MAX_CHANNEL_COUNT);
    if (!LoginDevice(sdkManager, sim.DevicePort(kDeviceId))) {
        std::fprintf(stderr, "the device did not log in\n");
        return 1;
    }

    if (!parser.isSet(QStringLiteral("cold")))
        WarmSimulator(sdkManager, channels);

    // Made without a parent and never deleted before the end, as the page registry makes it.
    std::unique_ptr<CEventWidget> events;
    if (alarms > 0) {
        events = std::make_unique<CEventWidget>(nullptr, CDataCenter::GetInstance(), [] {});
        events->resize(1280, 720);
        events->show();
        for (int index = 0; index < alarms; ++index)
            FileEventRow(*events, kDeviceId, index % channels, index % kAlarmTypes);
        if (WaitForEventRows(*events, alarms, kAlarmListWait_ms) < alarms) {
            std::fprintf(stderr, "the events page did not list the alarms\n");
            return 1;
        }
    }

    RealPlayEnvironment environment = RealPlayEnvironment::Default();
    environment.sdkManager = &sdkManager;
    environment.decodeManager = &pool;
    CLogicMdl::SetModuleFactory(MODULE_REALPLAY,
                                [environment](CProcessBase* router) { return new CRealPlayMdl(router, environment); });
    auto hub = std::make_unique<CLogicMdl>();

    std::vector<std::unique_ptr<VideoWindow>> windows;
    std::vector<int32_t> keys;
    for (int index = 0; index < channels; ++index) {
        windows.push_back(std::make_unique<VideoWindow>());
        windows.back()->resize(352, 288);
        windows.back()->show();
        keys.push_back(CHandleRegistry::Register<QWidget>(windows.back().get()));
    }
    // A window's pictures are counted as its paints, so its own first paints come before.
    for (const auto& window : windows) {
        if (!QTest::qWaitForWindowExposed(window.get()))
            std::printf("a window was not exposed within 5 s\n");
    }
    QCoreApplication::processEvents();
    ShownPictures shown(windows);
    application.installEventFilter(&shown);

    const qint64 residentBefore_bytes = ResidentBytes();
    const QString simStat = QStringLiteral("/proc/%1/stat").arg(sim.Pid());
    const QString ownStat = QStringLiteral("/proc/self/stat");
    // The GUI thread is the program's first, its id the process id.
    const QString guiStat = QStringLiteral("/proc/self/task/%1/stat").arg(getpid());
    const double ownCpuBefore = CpuSeconds(ownStat);
    g_start = BenchClock::now();
    std::vector<qint64> opened_us;
    for (int index = 0; index < channels; ++index) {
        opened_us.push_back(MicrosecondsSinceStart());
        hub->PostFromGui(OpenMessage(index, *windows[static_cast<size_t>(index)], keys[static_cast<size_t>(index)]));
    }
    // Opening 64 streams (decoders made, their first pictures' buffers touched) is a one-off that
    // costs the client more than a second of playing them; it is printed on its own, and the
    // steady live view is measured from the moment every window shows a picture.
    // Seen within the wait's polling period of about 10 ms.
    std::vector<qint64> firstShown_us(static_cast<size_t>(channels), -1);
    const bool allShown = QTest::qWaitFor(
        [&] {
            bool all = true;
            for (int index = 0; index < channels; ++index) {
                if (shown.counts[static_cast<size_t>(index)] == 0)
                    all = false;
                else if (firstShown_us[static_cast<size_t>(index)] < 0)
                    firstShown_us[static_cast<size_t>(index)] = MicrosecondsSinceStart();
            }
            return all;
        },
        kAllShownWait_ms);
    const double allShown_s = MillisecondsSince(g_start) / 1000;
    const double ownCpuAllShown = CpuSeconds(ownStat);
    const double simCpuAllShown = CpuSeconds(simStat);
    const double guiCpuAllShown = CpuSeconds(guiStat);
    const std::vector<int> drawnAllShown = shown.counts;
    const BenchClock::time_point steadyStart = BenchClock::now();
    while (MillisecondsSince(steadyStart) < seconds * 1000.0)
        QTest::qWait(10);
    const double steady_s = MillisecondsSince(steadyStart) / 1000;
    const double ownCpuEnd = CpuSeconds(ownStat);
    const double steadyCpu = (ownCpuEnd - ownCpuAllShown) / steady_s;
    const double simCpu_s = CpuSeconds(simStat) - simCpuAllShown;
    const double guiCpu_s = CpuSeconds(guiStat) - guiCpuAllShown;
    const qint64 resident_bytes = ResidentBytes();
    const qint64 residentGrowth_bytes = resident_bytes - residentBefore_bytes;

    std::printf("live view probe: %d windows, %s main stream, %.1f s once every window showed a picture%s\n",
                channels, qPrintable(parser.value(QStringLiteral("size"))), steady_s,
                parser.isSet(QStringLiteral("cold")) ? ", simulator cold" : "");
    std::printf("window  pictures  first picture (ms)  pictures/s\n");
    double lowestRate = allShown ? 1e9 : 0;
    double firstMin_ms = 1e9;
    double firstMax_ms = 0;
    for (int index = 0; index < channels; ++index) {
        const int drawn = shown.counts[static_cast<size_t>(index)];
        const qint64 first_us = firstShown_us[static_cast<size_t>(index)];
        const double first_ms = first_us >= 0 ? (first_us - opened_us[static_cast<size_t>(index)]) / 1000.0 : -1;
        const double rate = (drawn - drawnAllShown[static_cast<size_t>(index)]) / steady_s;
        std::printf("%6d  %8d  %18.0f  %10.1f\n", index + 1, drawn, first_ms, rate);
        lowestRate = std::min(lowestRate, rate);
        firstMin_ms = std::min(firstMin_ms, first_ms);
        firstMax_ms = std::max(firstMax_ms, first_ms);
    }
    std::printf("lowest window rate %.1f pictures/s; first pictures %.0f-%.0f ms after the open\n", lowestRate,
                firstMin_ms, firstMax_ms);
    std::printf("client resident memory grew %.1f MB, %.1f MB per window\n", residentGrowth_bytes / 1e6,
                residentGrowth_bytes / 1e6 / channels);
    if (!allShown)
        std::printf("not every window showed a picture within %d s of the opens\n", kAllShownWait_ms / 1000);
    std::printf("CPU opening every window (%.1f s): client %.2f core-seconds\n", allShown_s,
                ownCpuAllShown - ownCpuBefore);
    std::printf("CPU playing: client %.1f%% of one core (%.1f%% per window; GUI thread %.1f%%), simulator %.1f%%\n",
                100 * steadyCpu, 100 * steadyCpu / channels, 100 * guiCpu_s / steady_s, 100 * simCpu_s / steady_s);
    std::printf("CPU from the opens on: client %.1f%% of one core\n",
                100 * (ownCpuEnd - ownCpuBefore) / (MillisecondsSince(g_start) / 1000));
    // The goals are set for 64 windows of 352x288 (the run-benches arguments); a window at 25
    // pictures a second counts a fraction of a picture more or fewer over the measured span.
    if (channels == kMaxWindows && parser.value(QStringLiteral("size")) == QLatin1String("352x288")) {
        PrintGoalBelow("liveview_64x352x288_cpu", steadyCpu, "core", 0.6);
        PrintGoalAtLeast("liveview_64x352x288_lowest_rate", lowestRate, "fps", 24.5);
    }
    if (alarms > 0) {
        const double resident_MB = resident_bytes / 1048576.0;
        std::printf("client resident memory %.1f MB with %d windows playing and %d alarms listed\n", resident_MB,
                    channels, alarms);
        const QByteArray goal = QStringLiteral("client_memory_%1_windows_%2_alarms").arg(channels).arg(alarms).toLatin1();
        if (channels == kMaxWindows)
            PrintGoalBelow(goal.constData(), resident_MB, "MB", kClientMemoryGoal_MB);
    }
    if (parser.isSet(QStringLiteral("png")))
        windows.front()->grab().save(parser.value(QStringLiteral("png")));

    hub.reset();
    events.reset();
    CLogicMdl::SetModuleFactory(MODULE_REALPLAY, {});
    for (int32_t key : keys)
        CHandleRegistry::Release(key);
    CDataCenter::ReleaseInstance();
    CGlobalContext::ReleaseInstance();
    return 0;
}
