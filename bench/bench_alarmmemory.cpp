// Memory of a flood of alarms: 10,000 motion and alarm-input alarms handed to the alarm pop-up
// and listed on the events page, as the main window does, as fast as the page takes them. It
// prints the resident memory before the flood, after it, once every row is handled and the
// page closed, and after a quiet period with the event loop running (seconds as the first
// argument; 5 by default, 60 for the full minute). Beside each resident figure it prints the
// bytes the allocator holds for live blocks, which tells memory still in use from memory freed
// but kept by the allocator.

#include "AlarmVideoFixture.h"
#include "BenchEventRows.h"
#include "BenchGoal.h"
#include "BenchMemory.h"

#include <QApplication>
#include <QElapsedTimer>

#include <malloc.h>

#include <cstdio>

namespace {

constexpr int kAlarms = 10000;
constexpr int kChannels = 16;
constexpr int kMotion = 1;
constexpr int kAlarmInput = 0;
constexpr int kDefaultQuiet_s = 5;
constexpr int kListWait_ms = 120000;
// What may stay above the start once the rows are handled and the page is closed: the rows'
// texts, which the page keeps for as long as the program runs.
constexpr double kHandledGoal_MB = 20.0;

double Megabytes(qint64 bytes)
{
    return bytes / 1048576.0;
}

double HeapInUse_MB()
{
    return Megabytes(static_cast<qint64>(mallinfo2().uordblks));
}

void HandAlarm(AlarmVideoFixture& fixture, CEventWidget& page, int index)
{
    const int devId = fixture.DevId();
    const int channel = index % kChannels;
    const int type = index % 2 == 0 ? kMotion : kAlarmInput;
    CAlarmLinkChannel linkage(type);
    linkage.Open = 0;
    fixture.Dialog().OnAlarm(index + 1, devId, channel, type, &linkage);
    FileEventRow(page, devId, channel, type);
}

void RunEvents(int period_ms)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < period_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int quiet_s = argc > 1 ? std::max(0, QString::fromLocal8Bit(argv[1]).toInt()) : kDefaultQuiet_s;

    AlarmVideoFixture fixture;
    CEventWidget page(nullptr, fixture.Store().Store(), [] {});
    fixture.Dialog().show();
    page.resize(1280, 720);
    page.show();
    RunEvents(200);
    const qint64 startBytes = ResidentBytes();
    const double startHeap_MB = HeapInUse_MB();

    for (int index = 0; index < kAlarms; ++index) {
        HandAlarm(fixture, page, index);
        // A turn of the loop now and then, as the pump's alarms arrive between other events.
        if (index % 100 == 99)
            QCoreApplication::processEvents();
    }
    const int rows = WaitForEventRows(page, kAlarms, kListWait_ms);
    const qint64 floodBytes = ResidentBytes();
    const double floodHeap_MB = HeapInUse_MB();

    // The operator ticks every row, handles them, and closes the page.
    for (int row = 0; row < rows; ++row)
        page.Table()->item(row, CEventWidget::COL_CHECK)->setCheckState(Qt::Checked);
    page.slot_btnHandelclick();
    page.hide();
    RunEvents(200);
    const qint64 handledBytes = ResidentBytes();
    const double handledHeap_MB = HeapInUse_MB();
    RunEvents(quiet_s * 1000);
    const qint64 quietBytes = ResidentBytes();
    const double quietHeap_MB = HeapInUse_MB();

    std::printf("alarm memory: %d motion and alarm-input alarms through the pop-up and the events page\n", kAlarms);
    std::printf("  resident: %.1f MB before, %.1f MB after %d rows (%.1f kB per alarm)\n", Megabytes(startBytes),
                Megabytes(floodBytes), rows, (floodBytes - startBytes) / 1024.0 / std::max(1, rows));
    std::printf("  resident: %.1f MB with every row handled and the page closed, %.1f MB after %d s quiet\n",
                Megabytes(handledBytes), Megabytes(quietBytes), quiet_s);
    std::printf("  heap in use: %.1f MB before, %.1f MB after the rows, %.1f MB handled and closed, %.1f MB quiet\n",
                startHeap_MB, floodHeap_MB, handledHeap_MB, quietHeap_MB);
    PrintGoalAtMost("alarm_memory_kept_after_handling", Megabytes(quietBytes - startBytes), "MB", kHandledGoal_MB);
    PrintGoalAtLeast("alarm_memory_listed_rows", rows, "rows", kAlarms);
    return rows == kAlarms ? 0 : 1;
}
