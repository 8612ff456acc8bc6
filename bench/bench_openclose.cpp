// Memory kept by opening and closing a whole grid, as "Open all on sub stream" and "Close all
// channels" do day after day: a live page on a private Xvfb against the device simulator's
// 16-channel device, the login and live-view modules, the decode channels and the renderer. Each
// cycle opens the 16 channels, waits until every window draws, closes them all and waits until
// the streams stopped. The process's anonymous resident memory is read after the warm-up cycles
// and after the last, each time once the client trimmed its heap after the closes. Printed
// for each renderer (software, then the hardware one, which Mesa draws in software here): the
// memory after the warm-up cycles, after the last, and what each cycle kept in between (goal:
// at most 64 KiB a cycle, which leaves a 4 GB machine years of it).
//
//   bench_openclose [cycles, default 200] [warm-up cycles, default 20] [software|gpu, default both]

#include "BenchGoal.h"
#include "BenchMemory.h"
#include "CDecodeManager.h"
#include "CDeviceHandle.h"
#include "CLiveViewWidget.h"
#include "CMosaiq.h"
#include "ClosingCellsRig.h"
#include "HeapSettings.h"
#include "NewPlayer.h"

#include <QApplication>
#include <QTest>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Last: Xlib's macros would clash with Qt's names.
#include "TestXServer.h"

namespace {

constexpr int kWindows = ClosingCellsRig::kChannels;
constexpr int kOperatorKind = 1;
constexpr int kSubStream = 0;
constexpr double kGoalKeptPerCycle_KiB = 64;

struct Run
{
    const char* name;
    RendererChoice choice;
};

// Once the client has given back what the closes freed, as it does a while after streams close.
qint64 SettledResidentBytes()
{
    QTest::qWait(CDecodeManager::HEAP_TRIM_AFTER_CLOSE_MS + 1000);
    return AnonymousResidentBytes();
}

bool Cycle(ClosingCellsRig& rig, CLiveViewWidget& page, const std::array<QWidget*, kWindows>& cells)
{
    for (int index = 0; index < kWindows; ++index)
        CDeviceHandle::GetInstance()->OpenRealPlay(rig.DeviceId(), index, kSubStream, index, kOperatorKind);
    if (!rig.WaitAllDrawn(cells))
        return false;
    page.slot_closeAllWnd();
    return rig.WaitStreamsClosed(kWindows) &&
           QTest::qWaitFor([&] { return rig.NoneDrawn(cells); }, ClosingCellsRig::kWait_ms);
}

bool Measure(ClosingCellsRig& rig, const Run& run, int cycles, int warmUp)
{
    NewPlayer::GetInstance()->SetRendererChoice(run.choice);
    CLiveViewWidget page(0);
    page.resize(900, 600);
    page.show();
    if (!QTest::qWaitForWindowExposed(&page))
        return false;
    std::array<QWidget*, kWindows> cells{};
    for (int index = 0; index < kWindows; ++index)
        cells[size_t(index)] = static_cast<QWidget*>(page.Grid()->GetHWND(index));
    qint64 afterWarmUp_bytes = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        if (!Cycle(rig, page, cells)) {
            std::fprintf(stderr, "%s: cycle %d did not open or close every window\n", run.name, cycle);
            return false;
        }
        if (cycle == warmUp)
            afterWarmUp_bytes = SettledResidentBytes();
        if (cycle % 100 == 0 && cycle != cycles)
            std::printf("  %s cycle %d: %.1f MiB\n", run.name, cycle, SettledResidentBytes() / 1048576.0);
    }
    const qint64 last_bytes = SettledResidentBytes();
    const double kept_KiB = double(last_bytes - afterWarmUp_bytes) / 1024.0 / (cycles - warmUp);
    std::printf("%s renderer: %.1f MiB after %d cycles, %.1f MiB after %d, %.1f KiB kept a cycle\n", run.name,
                afterWarmUp_bytes / 1048576.0, warmUp, last_bytes / 1048576.0, cycles, kept_KiB);
    const QByteArray goal = QByteArray("openclose_kept_per_cycle_") + run.name;
    PrintGoalLine(goal.constData(), kept_KiB, "KiB", "<=", kGoalKeptPerCycle_KiB, kept_KiB <= kGoalKeptPerCycle_KiB);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // As the client's main does.
    LimitFreedHeapMemoryKept();
    const int cycles = argc > 1 ? std::max(2, std::atoi(argv[1])) : 200;
    const int warmUp = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, cycles - 1) : std::min(20, cycles - 1);
    TestXServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "%s\n", server.error().c_str());
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    ClosingCellsRig rig;
    if (!rig.Start()) {
        std::fprintf(stderr, "the simulator's device could not be logged in\n");
        return 1;
    }
    bool ok = true;
    const char* const only = argc > 3 ? argv[3] : nullptr;
    for (const Run& run : {Run{"software", RendererChoice::Software}, Run{"gpu", RendererChoice::Gpu}}) {
        if (!only || std::strcmp(only, run.name) == 0)
            ok = Measure(rig, run, cycles, warmUp) && ok;
    }
    rig.Stop();
    return ok ? 0 : 1;
}
