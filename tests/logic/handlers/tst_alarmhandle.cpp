// The alarm handler: the arming schedule, the linkage record each alarm kind looks up, and the
// linkage (4) and log (5) messages it queues for the user interface, and the heap trim once a
// burst of alarms has drained. The trims' periods run on a clock the tests move, so that no case
// depends on how long the machine keeps a thread from running.

#include "CAlarmHandle.h"
#include "CHandleRegistry.h"
#include "HandlerStoreFixture.h"
#include "HeapSettings.h"
#include "TestAlarmClock.h"

#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kSentinelChannel = 9;
constexpr int kMotion = 1;
// A channel with no linkage: its alarms are handled and produce nothing.
constexpr int kUnlinkedChannel = 5;
constexpr int kWait_ms = 10000;
// A burst's freed memory: 64 MiB of blocks the heap serves (below the size mapped on their own),
// each beside a small block that stays.
constexpr int kBurstBlocks = 2048;
constexpr size_t kBurstBlock_bytes = 32 * 1024;
constexpr size_t kKeptBlock_bytes = 64;

// A Sunday and a Saturday.
const QDate kSunday(2024, 6, 2);
const QDate kSaturday(2024, 6, 8);

void ClearSchedule(CAlarmLinkChannel& link)
{
    for (Time_Section_t& section : link.week)
        section = Time_Section_t{};
}

Time_Section_t Section(QTime begin, QTime end)
{
    return {begin.hour(), begin.minute(), begin.second(), end.hour(), end.minute(), end.second()};
}

// A linkage record in the store, armed or not, with the default all-day schedule.
void AddLink(CDataCenter* store, int devId, int channel, int channelType, int kind, int open)
{
    store->LockAlarmLinks();
    CAlarmLinkManager* links = store->GetAlarmLinkManager();
    CAlarmLinkDevice* device = links->GetAlarmDevice(devId, channel, channelType);
    if (!device)
        device = links->AddAlarmDevice(devId, channel, channelType);
    CAlarmLinkChannel* link = device->AddAlarm(kind);
    link->ResetSchedule();
    link->Open = static_cast<int16_t>(open);
    store->UnlockAlarmLinks();
}

Inner_Msg_t DeviceAlarm(int devId, int channel, int kind, int state, qint64 time)
{
    Inner_Msg_t alarm{};
    alarm.nMsgId = MSG_NOTIFY_DEVICE_ALARM;
    alarm.nMsgType = INNER_MSG_NOTIFY;
    alarm.nParam[6] = devId;
    alarm.nParam[0] = channel;
    alarm.nParam[1] = kind;
    alarm.nParam[2] = state;
    alarm.nParam[7] = static_cast<int>(time);
    return alarm;
}

} // namespace

class tst_AlarmHandle : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void schedule_data();
    void schedule();
    void channelTypeOfKind_data();
    void channelTypeOfKind();
    void armedStartIsLinkedAndLogged();
    void outcome_data();
    void outcome();
    void heapTrimmedOnceEachBurstDrains();
    void noHeapTrimWhileAlarmsKeepComing();
    void heapTrimmedAgainOnceLinkedVideoStopped();
    void freedMemoryGoesBackOnceAlarmsDrain();
    void picturesFreedOnADecodingThreadGoBackAtOnce();

private:
    // Pushes the alarm, then an armed alarm end of the sentinel channel, and returns what the
    // first produced: everything queued before the sentinel's linkage message.
    std::vector<Inner_Msg_t> Outcome(const Inner_Msg_t& alarm);

    std::unique_ptr<HandlerStoreFixture> m_store;
    int m_device = 0;
};

void tst_AlarmHandle::init()
{
    m_store = std::make_unique<HandlerStoreFixture>();
    m_device = m_store->AddDevice();
    QVERIFY(m_device);
    AddLink(m_store->Store(), m_device, kSentinelChannel, 0, kMotion, 1);
}

void tst_AlarmHandle::cleanup()
{
    CAlarmHandle::ReleaseInstance();
    m_store->Context()->ClearAlarmEvents();
    m_store.reset();
}

void tst_AlarmHandle::schedule_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("scheduleDay");
    QTest::addColumn<QList<QTime>>("periods"); // begin and end of each period, in order
    QTest::addColumn<bool>("armed");
    const QList<QTime> morning{QTime(8, 0, 0), QTime(9, 0, 0)};
    const QList<QTime> twoPeriods{QTime(8, 0, 0), QTime(9, 0, 0), QTime(12, 0, 0), QTime(14, 0, 0)};
    const QList<QTime> emptyFirst{QTime(6, 0, 0), QTime(6, 0, 0), QTime(12, 0, 0), QTime(14, 0, 0)};
    QTest::newRow("begin second") << kSunday << QTime(8, 0, 0) << 0 << morning << true;
    QTest::newRow("end second") << kSunday << QTime(9, 0, 0) << 0 << morning << true;
    QTest::newRow("second before") << kSunday << QTime(7, 59, 59) << 0 << morning << false;
    QTest::newRow("second after") << kSunday << QTime(9, 0, 1) << 0 << morning << false;
    QTest::newRow("second period") << kSunday << QTime(13, 0, 0) << 0 << twoPeriods << true;
    QTest::newRow("empty period 0 ends the day") << kSunday << QTime(13, 0, 0) << 0 << emptyFirst << false;
    QTest::newRow("nothing set") << kSunday << QTime(13, 0, 0) << 0 << QList<QTime>{} << false;
    QTest::newRow("Saturday is day 6") << kSaturday << QTime(8, 30, 0) << 6 << morning << true;
    QTest::newRow("Saturday is not day 0") << kSaturday << QTime(8, 30, 0) << 0 << morning << false;
    QTest::newRow("Sunday is not day 6") << kSunday << QTime(8, 30, 0) << 6 << morning << false;
}

void tst_AlarmHandle::schedule()
{
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(int, scheduleDay);
    QFETCH(QList<QTime>, periods);
    QFETCH(bool, armed);
    CAlarmLinkChannel link(kMotion);
    ClearSchedule(link);
    for (int period = 0; period * 2 + 1 < periods.size(); ++period)
        link.week[scheduleDay * kSectionsPerDay + period] = Section(periods[period * 2], periods[period * 2 + 1]);
    QCOMPARE(CAlarmHandle::IsInSchedule(link, QDateTime(date, time).toSecsSinceEpoch()), armed);
}

void tst_AlarmHandle::channelTypeOfKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("channelType");
    QTest::newRow("0 alarm input") << 0 << 1;
    for (int kind : {4, 5, 7})
        QTest::addRow("%d the device", kind) << kind << 2;
    for (int kind : {1, 2, 3, 6, 8, 11, 12})
        QTest::addRow("%d a video channel", kind) << kind << 0;
}

void tst_AlarmHandle::channelTypeOfKind()
{
    QFETCH(int, kind);
    QFETCH(int, channelType);
    QCOMPARE(CAlarmHandle::ChannelTypeOf(kind), channelType);
}

std::vector<Inner_Msg_t> tst_AlarmHandle::Outcome(const Inner_Msg_t& alarm)
{
    CAlarmHandle* handle = CAlarmHandle::GetInstance();
    handle->PushMsg(alarm);
    handle->PushMsg(DeviceAlarm(m_device, kSentinelChannel, kMotion, 0, QDateTime::currentSecsSinceEpoch()));
    std::vector<Inner_Msg_t> before;
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        for (const Inner_Msg_t& message : m_store->TakeGuiMessages()) {
            Alarm_Event_t event{};
            if (message.nMsgId == MSG_NOTIFY_ALARM_LINK &&
                m_store->Context()->TakeAlarmEvent(message.nParam[0], event) == 0) {
                if (event.nChannel == kSentinelChannel) {
                    CHandleRegistry::Release(event.nLinkageKey);
                    return before;
                }
                // Put back for the test to inspect.
                m_store->Context()->AddAlarmEvent(event);
                Inner_Msg_t relinked = message;
                relinked.nParam[0] = event.nKey;
                before.push_back(relinked);
                continue;
            }
            before.push_back(message);
        }
        QThread::msleep(2);
    }
    qWarning("the sentinel alarm never came through");
    return {};
}

void tst_AlarmHandle::armedStartIsLinkedAndLogged()
{
    AddLink(m_store->Store(), m_device, 2, 0, kMotion, 1);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    CAlarmHandle* handle = CAlarmHandle::GetInstance();
    handle->PushMsg(DeviceAlarm(m_device, 2, kMotion, 1, now));
    std::vector<Inner_Msg_t> messages;
    QDeadlineTimer deadline(10000);
    while (messages.size() < 2 && !deadline.hasExpired()) {
        for (const Inner_Msg_t& message : m_store->TakeGuiMessages())
            messages.push_back(message);
        QThread::msleep(2);
    }
    QCOMPARE(messages.size(), size_t(2));
    QCOMPARE(messages[0].nMsgId, int(MSG_NOTIFY_ALARM_LINK));
    QCOMPARE(messages[0].nMsgType, int(INNER_MSG_NOTIFY));
    QCOMPARE(messages[0].nParam[2], 1);
    Alarm_Event_t event{};
    QCOMPARE(m_store->Context()->TakeAlarmEvent(messages[0].nParam[0], event), 0);
    QCOMPARE(event.nDevId, m_device);
    QCOMPARE(event.nChannel, 2);
    QCOMPARE(event.nAlarmType, kMotion);
    const CAlarmLinkChannel* linkage = CHandleRegistry::Resolve<CAlarmLinkChannel>(event.nLinkageKey);
    QVERIFY(linkage);
    QCOMPARE(int(linkage->Open), 1);
    QVERIFY(CHandleRegistry::Release(event.nLinkageKey));

    const Inner_Msg_t& log = messages[1];
    QCOMPARE(log.nMsgId, int(MSG_NOTIFY_LOG));
    QCOMPARE(log.nMsgType, int(INNER_MSG_NOTIFY));
    QCOMPARE(log.nParam[6], m_device);
    QCOMPARE(log.nParam[0], 2);
    QCOMPARE(log.nParam[1], kMotion);
    QCOMPARE(log.nParam[7], int(now));
    QCOMPARE(log.nParam[8], 1);
}

void tst_AlarmHandle::outcome_data()
{
    QTest::addColumn<bool>("knownDevice");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("linkChannelType");
    QTest::addColumn<int>("open");
    QTest::addColumn<bool>("acceptAll");
    QTest::addColumn<int>("state");
    QTest::addColumn<QList<int>>("messages");
    const QList<int> linkedAndLogged{MSG_NOTIFY_ALARM_LINK, MSG_NOTIFY_LOG};
    const QList<int> linkedOnly{MSG_NOTIFY_ALARM_LINK};
    const QList<int> loggedOnly{MSG_NOTIFY_LOG};
    const QList<int> nothing;
    QTest::newRow("armed start") << true << 1 << 0 << 1 << false << 1 << linkedAndLogged;
    QTest::newRow("armed end: linked, not logged") << true << 1 << 0 << 1 << false << 0 << linkedOnly;
    QTest::newRow("not armed, accept all: logged") << true << 1 << 0 << 0 << true << 1 << loggedOnly;
    QTest::newRow("not armed") << true << 1 << 0 << 0 << false << 1 << nothing;
    QTest::newRow("not armed end, accept all") << true << 1 << 0 << 0 << true << 0 << nothing;
    QTest::newRow("no record, accept all") << true << 3 << 1 << 1 << true << 1 << loggedOnly;
    QTest::newRow("kind 0 on the alarm-input record") << true << 0 << 1 << 1 << false << 1 << linkedAndLogged;
    QTest::newRow("kind 0 not on the video record") << true << 0 << 0 << 1 << false << 1 << nothing;
    for (int kind : {4, 5, 7})
        QTest::addRow("kind %d on the device record", kind) << true << kind << 2 << 1 << false << 1 << linkedAndLogged;
    QTest::newRow("kind 4 not on the video record") << true << 4 << 0 << 1 << false << 1 << nothing;
    QTest::newRow("kind 3 on the video record") << true << 3 << 0 << 1 << false << 1 << linkedAndLogged;
    QTest::newRow("unknown device, accept all") << false << 1 << 0 << 1 << true << 1 << nothing;
}

void tst_AlarmHandle::outcome()
{
    QFETCH(bool, knownDevice);
    QFETCH(int, kind);
    QFETCH(int, linkChannelType);
    QFETCH(int, open);
    QFETCH(bool, acceptAll);
    QFETCH(int, state);
    QFETCH(QList<int>, messages);
    const int device = knownDevice ? m_device : m_device + 100;
    AddLink(m_store->Store(), device, 3, linkChannelType, kind, open);
    m_store->Context()->m_bAcceptAll = acceptAll;
    QList<int> ids;
    for (const Inner_Msg_t& message :
         Outcome(DeviceAlarm(device, 3, kind, state, QDateTime::currentSecsSinceEpoch()))) {
        ids.append(message.nMsgId);
        if (message.nMsgId == MSG_NOTIFY_ALARM_LINK)
            QCOMPARE(message.nParam[2], state);
    }
    QCOMPARE(ids, messages);
}

// A linked alarm's pop-up video frees its pictures once its windows' stay has run and their
// streams closed: the heap is trimmed when the burst drained and again then.
void tst_AlarmHandle::heapTrimmedAgainOnceLinkedVideoStopped()
{
    constexpr int kStay_s = 2;
    constexpr int kVideoStop_ms = 500;
    m_store->Store()->LockAlarmLinks();
    CAlarmLinkChannel* linkage =
        m_store->Store()->GetAlarmLinkManager()->AddAlarmDevice(m_device, 2, 0)->AddAlarm(kMotion);
    linkage->ResetSchedule();
    linkage->Open = 1;
    for (int window = 0; window < 2; ++window) {
        ALARMLINKITEM link;
        link.DevID = m_device;
        link.Channel = static_cast<int16_t>(window);
        link.window = static_cast<int16_t>(window);
        link.stayTime = window == 0 ? 1 : kStay_s;
        linkage->AddLink(link);
    }
    m_store->Store()->UnlockAlarmLinks();

    constexpr int kQuiet_ms = 100;
    std::mutex trimsMutex;
    QList<qint64> trims_ms; // by the clock, from the alarm's push
    const auto clock = std::make_shared<TestAlarmClock>();
    CAlarmHandle* handle = CAlarmHandle::GetInstance();
    handle->SetHeapTrim(
        [&] {
            std::lock_guard<std::mutex> locker(trimsMutex);
            trims_ms.push_back(clock->Elapsed().count());
        },
        kQuiet_ms, kVideoStop_ms, clock);
    handle->PushMsg(DeviceAlarm(m_device, 2, kMotion, 1, QDateTime::currentSecsSinceEpoch()));
    const auto trims = [&] {
        std::lock_guard<std::mutex> locker(trimsMutex);
        return trims_ms;
    };
    // Each wait of the handler passed as it begins: the quiet after the alarm, then the video.
    QTRY_COMPARE_WITH_TIMEOUT((clock->PassDeadline(), trims().size()), 2, kWait_ms);
    QCOMPARE(trims(), (QList<qint64>{kQuiet_ms, kStay_s * 1000 + kVideoStop_ms}));
    // Nothing more once the video stopped: the handler waits for no time.
    QTest::qWait(200);
    QVERIFY(!clock->PassDeadline());
    QCOMPARE(trims().size(), 2);
    CAlarmHandle::ReleaseInstance();

    for (const Inner_Msg_t& message : m_store->TakeGuiMessages()) {
        Alarm_Event_t event{};
        if (message.nMsgId == MSG_NOTIFY_ALARM_LINK &&
            m_store->Context()->TakeAlarmEvent(message.nParam[0], event) == 0)
            QVERIFY(CHandleRegistry::Release(event.nLinkageKey));
    }
}

namespace {

// The resident memory no file backs, in bytes; 0 where /proc cannot tell.
qint64 AnonymousResident_bytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

} // namespace

// What a burst freed on another thread, among blocks that stay, goes back to the system once the
// alarms have drained; the client's heap settings alone keep it.
void tst_AlarmHandle::freedMemoryGoesBackOnceAlarmsDrain()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    QSKIP("a sanitizer's allocator serves this build, not the C library's");
#endif
    LimitFreedHeapMemoryKept();
    std::vector<void*> kept;
    std::thread([&kept] {
        std::vector<void*> burst;
        for (int block = 0; block < kBurstBlocks; ++block) {
            burst.push_back(std::malloc(kBurstBlock_bytes));
            std::memset(burst.back(), 1, kBurstBlock_bytes);
            kept.push_back(std::malloc(kKeptBlock_bytes));
        }
        for (void* block : burst)
            std::free(block);
    }).join();
    const qint64 afterBurst = AnonymousResident_bytes();
    QVERIFY(afterBurst > 0);

    CAlarmHandle* handle = CAlarmHandle::GetInstance();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int alarm = 0; alarm < 100; ++alarm)
        handle->PushMsg(DeviceAlarm(m_device, kUnlinkedChannel, kMotion, alarm % 2, now));
    const qint64 givenBack_bytes = qint64(kBurstBlocks * kBurstBlock_bytes) / 2;
    QTRY_VERIFY2_WITH_TIMEOUT(
        AnonymousResident_bytes() < afterBurst - givenBack_bytes,
        qPrintable(
            QStringLiteral("%1 kB of %2 kB resident").arg(AnonymousResident_bytes() / 1024).arg(afterBurst / 1024)),
        kWait_ms * 2);
    for (void* block : kept)
        std::free(block);
    CAlarmHandle::ReleaseInstance();
}

// A decoding thread's standard-definition pictures (704 x 576) are mapped on their own and
// unmapped when freed, with the client's heap settings and no trim: taken from the thread's arena,
// they stayed resident in its top for good, since no trim gives an arena's top back.
void tst_AlarmHandle::picturesFreedOnADecodingThreadGoBackAtOnce()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    QSKIP("a sanitizer's allocator serves this build, not the C library's");
#endif
    LimitFreedHeapMemoryKept();
    constexpr int kPictures = 16;
    constexpr size_t kPicture_bytes = 704 * 576 * 3 / 2;
    qint64 whilePlaying = 0;
    const qint64 before = AnonymousResident_bytes();
    std::thread([&whilePlaying] {
        std::vector<void*> pictures;
        for (int picture = 0; picture < kPictures; ++picture) {
            pictures.push_back(std::malloc(kPicture_bytes));
            std::memset(pictures.back(), 1, kPicture_bytes);
        }
        whilePlaying = AnonymousResident_bytes();
        for (void* picture : pictures)
            std::free(picture);
    }).join();
    const qint64 pictures_bytes = qint64(kPictures * kPicture_bytes);
    QVERIFY2(whilePlaying - before >= pictures_bytes / 2, "the pictures were resident while they played");
    const qint64 after = AnonymousResident_bytes();
    QVERIFY2(after - before < pictures_bytes / 4, qPrintable(QStringLiteral("%1 kB of %2 kB of pictures still resident")
                                                                 .arg((after - before) / 1024)
                                                                 .arg(pictures_bytes / 1024)));
}

void tst_AlarmHandle::heapTrimmedOnceEachBurstDrains()
{
    std::atomic<int> trims{0};
    const auto clock = std::make_shared<TestAlarmClock>();
    CAlarmHandle* handle = CAlarmHandle::GetInstance();
    handle->SetHeapTrim([&trims] { ++trims; }, 100, 100, clock);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int burst = 1; burst <= 2; ++burst) {
        // No time passes while a burst comes, however the threads run: the handler may drain
        // part of it and wait, but its quiet cannot end before the whole burst is in.
        for (int alarm = 0; alarm < 1000; ++alarm)
            handle->PushMsg(DeviceAlarm(m_device, kUnlinkedChannel, kMotion, alarm % 2, now));
        QTRY_COMPARE_WITH_TIMEOUT((clock->PassDeadline(), trims.load()), burst, kWait_ms);
    }
    // An idle handler waits for no time and trims nothing more.
    QTest::qWait(200);
    QVERIFY(!clock->PassDeadline());
    QCOMPARE(trims.load(), 2);
    CAlarmHandle::ReleaseInstance();
}

void tst_AlarmHandle::noHeapTrimWhileAlarmsKeepComing()
{
    constexpr std::chrono::milliseconds kQuiet{1000};
    constexpr std::chrono::milliseconds kBetweenAlarms{20};
    std::atomic<int> trims{0};
    const auto clock = std::make_shared<TestAlarmClock>();
    CAlarmHandle* handle = CAlarmHandle::GetInstance();
    handle->SetHeapTrim([&trims] { ++trims; }, int(kQuiet.count()), 100, clock);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Two seconds of alarms 20 ms apart, each handled before the next comes: the handler waits
    // out its quiet from the moment it handled the alarm.
    for (int alarm = 0; alarm < 100; ++alarm) {
        handle->PushMsg(DeviceAlarm(m_device, kUnlinkedChannel, kMotion, 1, now));
        QVERIFY(clock->AwaitWaitUntil(clock->Now() + kQuiet));
        clock->Advance(kBetweenAlarms);
    }
    QCOMPARE(trims.load(), 0);
    QVERIFY(clock->PassDeadline());
    QTRY_COMPARE_WITH_TIMEOUT(trims.load(), 1, kWait_ms);
    CAlarmHandle::ReleaseInstance();
}

QTEST_MAIN(tst_AlarmHandle)
#include "tst_alarmhandle.moc"
