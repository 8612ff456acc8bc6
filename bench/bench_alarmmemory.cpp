// Memory of a flood of alarms: 10,000 motion and alarm-input starts pushed to the alarm handler
// as fast as the pump pushes them, its linkage messages handed to the alarm pop-up and its log
// messages filed and listed on the events page, as the main window does. It prints the resident
// memory before the flood, after it, once every row is handled and the page closed, and after a
// quiet period with the event loop running (seconds as the first argument; 5 by default, 60 for
// the full minute). Beside each resident figure it prints the bytes the allocator holds for live
// blocks (mallinfo2: in-use heap chunks and mapped blocks), which tells memory still in use from
// memory freed but kept by the allocator; the heap is trimmed (malloc_trim) before each reading.
// What one listed alarm keeps is the live bytes after the quiet period less those before the
// flood, over the rows listed: the row, the alarm-list entry and whatever the handler, the queues
// and the pop-up did not give back.

#include "AlarmVideoFixture.h"
#include "BenchEventRows.h"
#include "BenchGoal.h"
#include "BenchMemory.h"
#include "CAlarmHandle.h"
#include "CHandleRegistry.h"
#include "MessageView.h"
#include "NotifyMessages.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <malloc.h>

#include <cstdio>

namespace {

constexpr int kAlarms = 10000;
constexpr int kChannels = 16;
constexpr int kMotion = 1;
constexpr int kAlarmInput = 0;
constexpr int kVideoChannelType = 0;
constexpr int kAlarmInputChannelType = 1;
constexpr int kDefaultQuiet_s = 5;
constexpr int kListWait_ms = 120000;
// The handler's messages the pump hands on between two turns of the GUI thread's event loop.
constexpr int kPumpBatch = 100;
// What may stay above the start once the rows are handled and the page is closed: the rows,
// which the page keeps for as long as the program runs.
constexpr double kHandledGoal_MB = 20.0;
// What one listed alarm may keep, so that a month of alarms fits.
constexpr double kListedAlarmGoal_bytes = 512.0;

double Megabytes(qint64 bytes)
{
    return bytes / 1048576.0;
}

// The bytes of live blocks, heap and mapped, after the free ones went back to the system.
qint64 LiveBytes()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return static_cast<qint64>(info.uordblks + info.hblkhd);
}

// The demo linkage on every channel: motion and alarm input armed all week, the pop-up's four
// windows, no linked video (no device streams here).
void LinkAlarms(CDataCenter* store, int devId)
{
    store->LockAlarmLinks();
    for (int channel = 0; channel < kChannels; ++channel) {
        for (const auto& [channelType, kind] :
             {std::pair{kVideoChannelType, kMotion}, std::pair{kAlarmInputChannelType, kAlarmInput}}) {
            CAlarmLinkChannel* linkage =
                store->GetAlarmLinkManager()->AddAlarmDevice(devId, channel, channelType)->AddAlarm(kind);
            linkage->ResetSchedule();
            linkage->Open = 1;
            linkage->WndCount = 4;
        }
    }
    store->UnlockAlarmLinks();
}

// A device's alarm start as the pump hands it to the handler.
Inner_Msg_t AlarmStart(int devId, int index)
{
    Inner_Msg_t message{};
    message.nMsgId = MSG_NOTIFY_DEVICE_ALARM;
    message.nMsgType = INNER_MSG_NOTIFY;
    DeviceAlarmMsg alarm;
    alarm.channel = index % kChannels;
    alarm.alarmKind = index % 2 == 0 ? kMotion : kAlarmInput;
    alarm.alarmState = 1;
    alarm.deviceId = devId;
    alarm.time_s = static_cast<int32_t>(QDateTime::currentSecsSinceEpoch());
    WriteMsg(alarm, message);
    return message;
}

// What the main window does with up to a batch of the handler's messages: a linkage goes to the
// pop-up and its copy is freed, a log entry is filed and handed to the page.
void PumpHandlerMessages(AlarmVideoFixture& fixture, CEventWidget& page)
{
    CGlobalContext* context = CGlobalContext::GetInstance();
    Inner_Msg_t message{};
    for (int pumped = 0; pumped < kPumpBatch && context->PopGuiMsg(message) == 0; ++pumped) {
        if (message.nMsgId == MSG_NOTIFY_ALARM_LINK) {
            Alarm_Event_t event{};
            if (context->TakeAlarmEvent(ReadMsg<AlarmLinkMsg>(message).eventKey, event) != 0)
                continue;
            fixture.Dialog().OnAlarm(event.nKey, event.nDevId, event.nChannel, event.nAlarmType,
                                     CHandleRegistry::Resolve<CAlarmLinkChannel>(event.nLinkageKey));
            CHandleRegistry::Release(event.nLinkageKey);
        } else if (message.nMsgId == MSG_NOTIFY_LOG) {
            const AlarmLogMsg log = ReadMsg<AlarmLogMsg>(message);
            FileEventRow(page, log.deviceId, log.channel, log.alarmKind);
        }
    }
}

// Pumps and runs the event loop until the page lists `rows` rows or the wait is over; the rows
// listed.
int PumpUntilListed(AlarmVideoFixture& fixture, CEventWidget& page, int rows)
{
    QElapsedTimer waited;
    waited.start();
    while (page.Rows()->rowCount() < rows && waited.elapsed() < kListWait_ms) {
        PumpHandlerMessages(fixture, page);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return page.Rows()->rowCount();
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
    LinkAlarms(fixture.Store().Store(), fixture.DevId());
    CEventWidget page(nullptr, fixture.Store().Store(), [] {});
    fixture.Dialog().show();
    page.resize(1280, 720);
    page.show();
    CAlarmHandle* handler = CAlarmHandle::GetInstance();
    RunEvents(200);
    const qint64 startLive = LiveBytes();
    const qint64 startBytes = ResidentBytes();

    for (int index = 0; index < kAlarms; ++index)
        handler->PushMsg(AlarmStart(fixture.DevId(), index));
    const int rows = PumpUntilListed(fixture, page, kAlarms);
    const qint64 floodLive = LiveBytes();
    const qint64 floodBytes = ResidentBytes();

    // The operator ticks every row, handles them, and closes the page.
    page.Rows()->SetAllChecked(true);
    page.slot_btnHandelclick();
    page.hide();
    RunEvents(200);
    const qint64 handledLive = LiveBytes();
    const qint64 handledBytes = ResidentBytes();
    RunEvents(quiet_s * 1000);
    const qint64 quietLive = LiveBytes();
    const qint64 quietBytes = ResidentBytes();
    CAlarmHandle::ReleaseInstance();

    std::printf("alarm memory: %d motion and alarm-input alarms through the handler, the pop-up and the events page\n",
                kAlarms);
    std::printf("  resident: %.1f MB before, %.1f MB after %d rows (%.1f kB per alarm)\n", Megabytes(startBytes),
                Megabytes(floodBytes), rows, (floodBytes - startBytes) / 1024.0 / std::max(1, rows));
    std::printf("  resident: %.1f MB with every row handled and the page closed, %.1f MB after %d s quiet\n",
                Megabytes(handledBytes), Megabytes(quietBytes), quiet_s);
    std::printf("  live blocks: %.1f MB before, %.1f MB after the rows, %.1f MB handled and closed, %.1f MB quiet\n",
                Megabytes(startLive), Megabytes(floodLive), Megabytes(handledLive), Megabytes(quietLive));
    PrintGoalAtMost("alarm_memory_kept_after_handling", Megabytes(quietBytes - startBytes), "MB", kHandledGoal_MB);
    PrintGoalAtLeast("alarm_memory_listed_rows", rows, "rows", kAlarms);
    PrintGoalAtMost("alarm_bytes_per_listed_alarm", double(quietLive - startLive) / std::max(1, rows), "bytes",
                    kListedAlarmGoal_bytes);
    return rows == kAlarms ? 0 : 1;
}
