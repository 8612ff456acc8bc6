// Memory of alarm floods as the operator's machine sees it: the client's heap settings, the
// device simulator's devices logged in through NySDK and the hub's login module, the main window's
// pump and the alarm and device handlers, the events page open, the alarm pop-up whose four cells
// play Demo DVR's channels (704 x 576 from the simulator, through the play SDK), the e-map viewer
// open on the map of Demo DVR's first camera, and the alarm tone (on the test audio server where
// one runs: scripts/test-audio-server.sh). A flood is 10,000 alarm commands sent to the simulator as
// fast as it takes them, on and off over every device, channel and alarm input, every tenth on
// Demo DVR's first camera's motion, whose linkage opens the pop-up's cells, the e-map and the tone.
// After each flood the bench waits until the rows stop coming and the pop-up's cells are free
// again, then for a quiet period with the event loop running (seconds as the first argument; 10 by
// default), and reads the resident memory no file backs (RssAnon of /proc/self/status), as a tool
// watching the client would: nothing here hands memory back that the client would not. What one
// listed alarm keeps is the growth of that figure over the three floods after the first, over the
// rows those floods listed (goal: 512 bytes or less); the first flood grows the caches and pools
// that a running client holds anyway.
//
// The live bytes (mallinfo2) beside it tell memory in use from memory freed but kept; under the
// sanitizers the allocator is not the C library's, mallinfo2 reads nothing, and the bench says it
// cannot measure instead of judging the goal.
//
//   bench_alarmmemory [quiet seconds]

#include "BenchGoal.h"
#include "BenchMemory.h"
#include "CDataCenter.h"
#include "CDecodeManager.h"
#include "CEventWidget.h"
#include "CGuiCenter.h"
#include "EmapSimRig.h"
#include "HeapSettings.h"
#include "SimAlarmLink.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

using namespace SimAlarmLink;

namespace {

constexpr int kFloods = 4;
constexpr int kCommands = 10000;
constexpr int kDefaultQuiet_s = 10;
constexpr int kWait_ms = 60000;
// The rows have stopped coming when none came for this long.
constexpr int kRowsSettled_ms = 2000;
constexpr int kCells = 4;
constexpr int kStay_s = 5;
constexpr int kDemoDvr = 1;
constexpr int kWatchedChannel = 0;
constexpr double kListedAlarmGoal_bytes = 512.0;
// Live bytes below this are no reading of a running Qt program: another allocator serves it.
constexpr qint64 kPlausibleLive_bytes = 1024 * 1024;

const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "name": "Demo DVR", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 4,
     "alarm_inputs": 4, "main_stream": "704x576", "sub_stream": "704x576"},
    {"id": 2, "name": "Demo NVR", "port": 0, "user": "admin", "password": "good", "class": 1, "analog_channels": 0,
     "digital_channels": 16, "alarm_inputs": 8},
    {"id": 3, "name": "Demo IPC", "port": 0, "user": "admin", "password": "good", "class": 2, "analog_channels": 1,
     "alarm_inputs": 1}
  ]
})";

struct SimDevice
{
    int simId;
    const char* name;
    int channels;
    int inputs;
};
const SimDevice kDevices[] = {{1, "Demo DVR", 4, 4}, {2, "Demo NVR", 16, 8}, {3, "Demo IPC", 1, 1}};

// One flood: every tenth command switches Demo DVR's first camera's motion, the others go round
// every device's channels (motion) and alarm inputs, each switched on and then off.
std::vector<QByteArray> FloodCommands()
{
    std::vector<QByteArray> sources;
    for (const SimDevice& device : kDevices) {
        for (int channel = 0; channel < device.channels; ++channel)
            sources.push_back(QByteArray::number(device.simId) + ' ' + QByteArray::number(channel) + " motion");
        for (int input = 0; input < device.inputs; ++input)
            sources.push_back(QByteArray::number(device.simId) + ' ' + QByteArray::number(input) + " input");
    }
    const QByteArray watched = QByteArray::number(kDemoDvr) + ' ' + QByteArray::number(kWatchedChannel) + " motion";
    std::vector<QByteArray> commands;
    int other = 0;
    for (int index = 0; index < kCommands; ++index) {
        if (index % 10 == 0) {
            commands.push_back("alarm " + watched + ((index / 10) % 2 == 0 ? " on\n" : " off\n"));
        } else {
            commands.push_back("alarm " + sources[(other / 2) % sources.size()] + (other % 2 == 0 ? " on\n" : " off\n"));
            ++other;
        }
    }
    return commands;
}

// Sends the flood on one control connection from a thread of its own, as an outside tool would,
// while the GUI thread runs; the commands the simulator accepted.
int SendFlood(quint16 controlPort, const std::vector<QByteArray>& commands)
{
    std::atomic<int> accepted{0};
    std::atomic<bool> done{false};
    std::thread sender([&] {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, controlPort);
        size_t answers = 0;
        if (socket.waitForConnected(kWait_ms)) {
            for (const QByteArray& command : commands)
                socket.write(command);
            // Answers are read into one buffer: readLine() without one takes a block of 32 KiB an
            // answer, and the megabytes that churned stayed resident in this thread's arena, which
            // is the bench's, not the client's (the tool runs in a process of its own).
            char answer[256];
            while (answers < commands.size() && (socket.canReadLine() || socket.waitForReadyRead(kWait_ms))) {
                while (socket.canReadLine()) {
                    if (socket.readLine(answer, sizeof answer) < 0)
                        break;
                    accepted += std::strncmp(answer, "OK", 2) == 0 ? 1 : 0;
                    ++answers;
                }
            }
        }
        done = true;
    });
    // The GUI thread keeps running while the flood is sent.
    while (!done)
        QTest::qWait(20);
    sender.join();
    return accepted;
}

// The bytes of live blocks the C library's allocator holds, heap and mapped; nothing is trimmed.
qint64 LiveBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<qint64>(info.uordblks + info.hblkhd);
}

bool Sanitized()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

struct Reading
{
    qint64 anonymous = 0;
    qint64 live = 0;
    int rows = 0;
};

class Bench
{
public:
    bool Start();
    // Runs a flood and waits until it settled; the reading after the quiet period.
    bool Flood(int quiet_s, Reading* reading);
    void Stop() { m_rig.Stop(); }

private:
    int ListedRows() const
    {
        auto* page = qobject_cast<CEventWidget*>(CGuiCenter::GetInstance()->GetEventWidget());
        return page ? page->Rows()->rowCount() : -1;
    }
    bool CellsFree()
    {
        for (int wnd = 0; wnd < kCells; ++wnd) {
            if (m_rig.Sim().Context()->GetAlarmWndInfo(wnd)->m_nPlayState != PLAY_IDLE)
                return false;
        }
        return true;
    }
    void Link();

    EmapSimRig m_rig;
    std::vector<QByteArray> m_commands = FloodCommands();
};

bool Bench::Start()
{
    // As start-up installs it: the window feeds the events page.
    CGuiCenter::SetPageFactory(TAB_EVENT, [](int) -> QWidget* {
        return new CEventWidget(nullptr, CDataCenter::GetInstance(), [] {});
    });
    if (!m_rig.Start(kSimConfig, kWait_ms)) {
        std::fprintf(stderr, "the simulator, the SDKs, Demo DVR's login or the e-map failed\n");
        return false;
    }
    for (const SimDevice& device : kDevices) {
        if (device.simId == kDemoDvr)
            continue;
        const int devId = m_rig.Sim().AddDevice(device.name, device.simId, "good");
        if (devId == 0 ||
            !QTest::qWaitFor([devId] { return CDataCenter::GetInstance()->GetDeviceStatus(devId) == DEVICE_LOGGED_IN; },
                             kWait_ms)) {
            std::fprintf(stderr, "%s did not log in\n", device.name);
            return false;
        }
    }
    // The test rig logs every signal the main window emits; the client keeps no such log.
    m_rig.Sim().Rig()->StopLoggingSignals();
    CGlobalContext* context = m_rig.Sim().Context();
    context->m_bPopDialog = true;
    context->m_bPopEmap = true;
    context->m_bAcceptAll = true;
    const QString tones = QStringLiteral(WELO_SOURCE_DIR "/resources/sound/en/");
    context->m_strAlarmSound[kMotion] = tones + QStringLiteral("motion detect.wav");
    context->m_bAlarmSound = 1;
    Link();
    QWidget* page = CGuiCenter::GetInstance()->GetEventWidget();
    if (!page) {
        std::fprintf(stderr, "no events page\n");
        return false;
    }
    page->resize(1280, 720);
    page->show();
    m_rig.Viewer()->show();
    m_rig.View()->showScene(EmapSimRig::kGroundMap);
    return QTest::qWaitForWindowExposed(m_rig.Viewer()) && QTest::qWaitForWindowExposed(page);
}

// Demo DVR's first camera's motion opens its four channels in the pop-up's cells for the stay
// time, shows it on the e-map and rings the tone.
void Bench::Link()
{
    const int devId = m_rig.DeviceId();
    LinkVideoAlarm(devId, kWatchedChannel, kMotion, [devId](CAlarmLinkChannel& linkage) {
        linkage.WndCount = kCells;
        linkage.Emap = 1;
        linkage.Sound = 1;
        for (int channel = 0; channel < kCells; ++channel) {
            ALARMLINKITEM link;
            link.DevID = devId;
            link.Channel = static_cast<int16_t>(channel);
            link.window = static_cast<int16_t>(channel);
            link.stayTime = kStay_s;
            link.Stream = 1;
            linkage.AddLink(link);
        }
    });
}

bool Bench::Flood(int quiet_s, Reading* reading)
{
    const int accepted = SendFlood(m_rig.Sim().Sdk().Sim().ControlPort(), m_commands);
    if (accepted != kCommands) {
        std::fprintf(stderr, "the simulator took %d of %d commands\n", accepted, kCommands);
        return false;
    }
    // The rows have come once none came for a while, and the cells are free once their stay ran out.
    QElapsedTimer waited;
    waited.start();
    int rows = ListedRows();
    QElapsedTimer sinceRow;
    sinceRow.start();
    while (waited.elapsed() < kWait_ms * 2 && (sinceRow.elapsed() < kRowsSettled_ms || !CellsFree())) {
        QTest::qWait(100);
        if (ListedRows() != rows) {
            rows = ListedRows();
            sinceRow.restart();
        }
    }
    if (!CellsFree()) {
        std::fprintf(stderr, "the pop-up's cells did not come free\n");
        return false;
    }
    QTest::qWait(quiet_s * 1000);
    reading->anonymous = AnonymousResidentBytes();
    reading->live = LiveBytes();
    reading->rows = ListedRows();
    return true;
}

double Megabytes(qint64 bytes)
{
    return bytes / 1048576.0;
}

} // namespace

int main(int argc, char** argv)
{
    LimitFreedHeapMemoryKept();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int quiet_s = argc > 1 ? std::max(0, QString::fromLocal8Bit(argv[1]).toInt()) : kDefaultQuiet_s;

    Bench bench;
    std::vector<Reading> readings;
    bool ok = bench.Start();
    for (int flood = 0; ok && flood < kFloods; ++flood) {
        Reading reading;
        ok = bench.Flood(quiet_s, &reading);
        if (ok) {
            readings.push_back(reading);
            std::printf("flood %d: %d rows listed, resident no file behind %.1f MB, live blocks %.1f MB (%d s quiet)\n",
                        flood + 1, reading.rows, Megabytes(reading.anonymous), Megabytes(reading.live), quiet_s);
            std::fflush(stdout);
        }
    }
    // What the allocator still keeps free at the last reading: a trim of the bench's own, after
    // every reading was taken.
    qint64 keptFree_bytes = 0;
    if (ok) {
        malloc_trim(0);
        keptFree_bytes = readings.back().anonymous - AnonymousResidentBytes();
    }
    bench.Stop();
    if (!ok)
        return 1;

    const Reading& first = readings.front();
    const Reading& last = readings.back();
    const int rows = std::max(1, last.rows - first.rows);
    std::printf("alarm memory: %d floods of %d simulator alarm commands with the events page, the pop-up's video, "
                "the e-map and the tone; over floods 2-%d: %d rows\n",
                kFloods, kCommands, kFloods, last.rows - first.rows);
    std::printf("  resident no file behind: %+.1f MB, live blocks %+.1f MB; a trim after the last reading gives back "
                "%.1f MB more\n",
                Megabytes(last.anonymous - first.anonymous), Megabytes(last.live - first.live), Megabytes(keptFree_bytes));
    const double residentPerRow = double(last.anonymous - first.anonymous) / rows;
    const double livePerRow = double(last.live - first.live) / rows;
    PrintGoalAtLeast("alarm_memory_listed_rows", last.rows - first.rows, "rows", 1);
    if (Sanitized() || first.live < kPlausibleLive_bytes) {
        // Another allocator than the C library's serves the program: mallinfo2 sees nothing of it,
        // and the resident memory holds the sanitizer's shadow and quarantine, not the client's.
        std::printf("the C library's allocator does not serve this build (sanitizers?): no memory goal can be judged\n");
        PrintGoalResult("alarm_resident_bytes_per_listed_alarm", residentPerRow, "bytes", "<=", kListedAlarmGoal_bytes,
                        kGoalCannotMeasure);
        PrintGoalResult("alarm_bytes_per_listed_alarm", livePerRow, "bytes", "<=", kListedAlarmGoal_bytes,
                        kGoalCannotMeasure);
    } else {
        PrintGoalAtMost("alarm_resident_bytes_per_listed_alarm", residentPerRow, "bytes", kListedAlarmGoal_bytes);
        PrintGoalAtMost("alarm_bytes_per_listed_alarm", livePerRow, "bytes", kListedAlarmGoal_bytes);
    }
    return 0;
}
