// Memory of a flood of alarms: 10,000 motion and alarm-input starts pushed to the alarm handler
// as fast as the pump pushes them, and the handler's messages taken as the client takes them: the
// message pump, on a thread of its own, hands each linkage to the alarm pop-up, which copies it to
// the GUI thread, files each log entry in the alarm list and hands its key to the events page
// queued, while the GUI thread handles the alarms, rings each one's tone (on the test audio server
// where one runs) and lists the rows. It prints the resident memory before the flood, after it,
// once every row is handled and the page closed, and after a quiet period with the event loop
// running (seconds as the first argument; 5 by default, 60 for the full minute). Beside each
// resident figure it prints the resident memory no file backs and the bytes the allocator holds
// for live blocks (mallinfo2: in-use heap chunks and mapped blocks), which tells memory still in
// use from memory freed but kept by the allocator; the heap is trimmed (malloc_trim) before each
// reading. What one listed alarm keeps is the growth over the rows listed, after the quiet period,
// of the live bytes (the row, the alarm-list entry and whatever the handler, the queues and the
// pop-up did not give back) and of the resident memory (those and the pages they keep from being
// given back).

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

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

constexpr int kAlarms = 10000;
constexpr int kChannels = 16;
constexpr int kMotion = 1;
constexpr int kAlarmInput = 0;
constexpr int kVideoChannelType = 0;
constexpr int kAlarmInputChannelType = 1;
constexpr int kDefaultQuiet_s = 5;
constexpr int kListWait_ms = 120000;
// What may stay above the start once the rows are handled and the page is closed: the rows,
// which the page keeps for as long as the program runs.
constexpr double kHandledGoal_MB = 20.0;
// What one listed alarm may keep, so that a month of alarms fits.
constexpr double kListedAlarmGoal_bytes = 512.0;
// The pump's wait for a message, as the client's.
constexpr int kPumpIdle_ms = 20;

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

// The memory figures of one moment, the heap trimmed first.
struct Reading
{
    qint64 live = 0;
    qint64 resident = 0;
    qint64 anonymous = 0;
};

Reading Read()
{
    Reading reading;
    reading.live = LiveBytes();
    reading.resident = ResidentBytes();
    reading.anonymous = AnonymousResidentBytes();
    return reading;
}

// The demo linkage on every channel: motion and alarm input armed all week, the pop-up's four
// windows and the alarm tone, no linked video (no device streams here).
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
            linkage->Sound = 1;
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

// The alarm tones of the demo, rung with every alarm.
void RingAlarms(CGlobalContext* context)
{
    const QString folder = QStringLiteral(WELO_SOURCE_DIR "/resources/sound/en/");
    context->m_strAlarmSound[kMotion] = folder + QStringLiteral("motion detect.wav");
    context->m_strAlarmSound[kAlarmInput] = folder + QStringLiteral("alarm sensor.wav");
    context->m_bAlarmSound = 1;
}

// The main window's message pump on a thread of its own: a linkage goes to the pop-up, which
// copies it to the GUI thread, and its copy is freed; a log entry is filed in the alarm list and
// its key reaches the page queued, as the main window's signal does.
class Pump
{
public:
    Pump(AlarmVideoFixture& fixture, CEventWidget& page)
        : m_thread([this, &fixture, &page] { Run(fixture, page); })
    {
    }
    ~Pump()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    void Run(AlarmVideoFixture& fixture, CEventWidget& page)
    {
        CGlobalContext* context = CGlobalContext::GetInstance();
        Inner_Msg_t message{};
        while (!m_stop) {
            if (context->WaitGuiMsg(message, kPumpIdle_ms) != 0)
                continue;
            if (message.nMsgId == MSG_NOTIFY_ALARM_LINK) {
                Alarm_Event_t event{};
                if (context->TakeAlarmEvent(ReadMsg<AlarmLinkMsg>(message).eventKey, event) != 0)
                    continue;
                fixture.Dialog().OnAlarm(event.nKey, event.nDevId, event.nChannel, event.nAlarmType,
                                         CHandleRegistry::Resolve<CAlarmLinkChannel>(event.nLinkageKey));
                CHandleRegistry::Release(event.nLinkageKey);
            } else if (message.nMsgId == MSG_NOTIFY_LOG) {
                const AlarmLogMsg log = ReadMsg<AlarmLogMsg>(message);
                Alarm_Log_Entry_t entry{};
                entry.nDevId = log.deviceId;
                entry.nChannel = static_cast<uint8_t>(log.channel);
                entry.nAlarmType = static_cast<uint8_t>(log.alarmKind);
                entry.bActive = 1;
                entry.nAlarmTime = log.time_s;
                const long key = context->NewAlarmLogEntry(entry);
                QMetaObject::invokeMethod(&page, [&page, key] { page.slot_InsertAlarmInfo(key); }, Qt::QueuedConnection);
            }
        }
    }

    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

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
    RingAlarms(fixture.Store().Context());
    CEventWidget page(nullptr, fixture.Store().Store(), [] {});
    fixture.Dialog().show();
    page.resize(1280, 720);
    page.show();
    CAlarmHandle* handler = CAlarmHandle::GetInstance();
    RunEvents(200);
    const Reading start = Read();

    int rows = 0;
    {
        Pump pump(fixture, page);
        for (int index = 0; index < kAlarms; ++index)
            handler->PushMsg(AlarmStart(fixture.DevId(), index));
        rows = WaitForEventRows(page, kAlarms, kListWait_ms);
    }
    const Reading flood = Read();

    // The operator ticks every row, handles them, and closes the page.
    page.Rows()->SetAllChecked(true);
    page.slot_btnHandelclick();
    page.hide();
    RunEvents(200);
    const Reading handled = Read();
    RunEvents(quiet_s * 1000);
    const Reading quiet = Read();
    CAlarmHandle::ReleaseInstance();

    std::printf("alarm memory: %d motion and alarm-input alarms through the handler, the pump, the pop-up with its "
                "tone and the events page\n",
                kAlarms);
    std::printf("  resident: %.1f MB before, %.1f MB after %d rows (%.1f kB per alarm)\n", Megabytes(start.resident),
                Megabytes(flood.resident), rows, (flood.resident - start.resident) / 1024.0 / std::max(1, rows));
    std::printf("  resident: %.1f MB with every row handled and the page closed, %.1f MB after %d s quiet\n",
                Megabytes(handled.resident), Megabytes(quiet.resident), quiet_s);
    std::printf("  resident, no file behind: %.1f MB before, %.1f MB after the rows, %.1f MB handled and closed, "
                "%.1f MB quiet\n",
                Megabytes(start.anonymous), Megabytes(flood.anonymous), Megabytes(handled.anonymous),
                Megabytes(quiet.anonymous));
    std::printf("  live blocks: %.1f MB before, %.1f MB after the rows, %.1f MB handled and closed, %.1f MB quiet\n",
                Megabytes(start.live), Megabytes(flood.live), Megabytes(handled.live), Megabytes(quiet.live));
    PrintGoalAtMost("alarm_memory_kept_after_handling", Megabytes(quiet.resident - start.resident), "MB",
                    kHandledGoal_MB);
    PrintGoalAtLeast("alarm_memory_listed_rows", rows, "rows", kAlarms);
    PrintGoalAtMost("alarm_bytes_per_listed_alarm", double(quiet.live - start.live) / std::max(1, rows), "bytes",
                    kListedAlarmGoal_bytes);
    PrintGoalAtMost("alarm_resident_bytes_per_listed_alarm", double(quiet.anonymous - start.anonymous) / std::max(1, rows),
                    "bytes", kListedAlarmGoal_bytes);
    return rows == kAlarms ? 0 : 1;
}
