// Memory of a flood of alarms: 10,000 motion and alarm-input alarms handed to the alarm pop-up
// and listed on the events page, as the main window does, as fast as the page takes them. It
// prints the resident memory before the flood, after it, once every row is handled and the
// page closed, and after a quiet period with the event loop running (seconds as the first
// argument; 5 by default, 60 for the full minute).

#include "AlarmVideoFixture.h"
#include "BenchMemory.h"
#include "CEventWidget.h"
#include "CPortTable.h"

#include <QApplication>
#include <QElapsedTimer>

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

void HandAlarm(AlarmVideoFixture& fixture, CEventWidget& page, int index)
{
    const int devId = fixture.DevId();
    const int channel = index % kChannels;
    const int type = index % 2 == 0 ? kMotion : kAlarmInput;
    CAlarmLinkChannel linkage(type);
    linkage.Open = 0;
    fixture.Dialog().OnAlarm(index + 1, devId, channel, type, &linkage);
    Alarm_Log_Entry_t entry{};
    entry.nDevId = devId;
    entry.nChannel = static_cast<uint8_t>(channel);
    entry.nAlarmType = static_cast<uint8_t>(type);
    entry.bActive = 1;
    entry.nAlarmTime = QDateTime::currentSecsSinceEpoch();
    page.slot_InsertAlarmInfo(CGlobalContext::GetInstance()->NewAlarmLogEntry(entry));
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

    for (int index = 0; index < kAlarms; ++index) {
        HandAlarm(fixture, page, index);
        // A turn of the loop now and then, as the pump's alarms arrive between other events.
        if (index % 100 == 99)
            QCoreApplication::processEvents();
    }
    QElapsedTimer listed;
    listed.start();
    while (page.Table()->rowCount() < kAlarms && listed.elapsed() < kListWait_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const int rows = page.Table()->rowCount();
    const qint64 floodBytes = ResidentBytes();

    // The operator ticks every row, handles them, and closes the page.
    for (int row = 0; row < rows; ++row)
        page.Table()->item(row, CEventWidget::COL_CHECK)->setCheckState(Qt::Checked);
    page.slot_btnHandelclick();
    page.hide();
    RunEvents(200);
    const qint64 handledBytes = ResidentBytes();
    RunEvents(quiet_s * 1000);
    const qint64 quietBytes = ResidentBytes();

    std::printf("alarm memory: %d motion and alarm-input alarms through the pop-up and the events page\n", kAlarms);
    std::printf("  resident: %.1f MB before, %.1f MB after %d rows (%.1f kB per alarm)\n", Megabytes(startBytes),
                Megabytes(floodBytes), rows, (floodBytes - startBytes) / 1024.0 / std::max(1, rows));
    std::printf("  resident: %.1f MB with every row handled and the page closed, %.1f MB after %d s quiet\n",
                Megabytes(handledBytes), Megabytes(quietBytes), quiet_s);
    const double kept_MB = Megabytes(quietBytes - startBytes);
    std::printf("goal alarm_memory_kept_after_handling %.1f MB %.1f %s\n", kept_MB, kHandledGoal_MB,
                kept_MB <= kHandledGoal_MB ? "met" : "missed");
    std::printf("goal alarm_memory_listed_rows %d rows %d %s\n", rows, kAlarms, rows == kAlarms ? "met" : "missed");
    return rows == kAlarms ? 0 : 1;
}
