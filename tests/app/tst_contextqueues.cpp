/*
 * Checks the context's message queue, pending requests, alarm events, alarm log entries and logic
 * hub, in part with several threads at work. Each test gets a fresh fixture tree and context from
 * init() and cleanup(), which is why expected keys and serial numbers can be written as plain
 * numbers starting at 1. Entries go in through the context, which files them under a key or
 * number, and come back out as copies in a caller's variable. The logic hub test also sets a
 * module factory on CLogicMdl itself, outside the context, and has to clear it again.
 */
#include "CGlobalContext.h"
#include "CHandleRegistry.h"
#include "CLogicMdl.h"
#include "FixtureTree.h"

#include <QtTest>
#include <atomic>
#include <set>
#include <thread>

namespace {

// The braces zero every other field, so comparisons never meet leftover memory. The threaded test
// uses the id as the pusher's number and the parameter as its running count.
Inner_Msg_t Message(int msgId, int param0 = 0)
{
    Inner_Msg_t message{};
    message.nMsgId = msgId;
    message.nParam[0] = param0;
    return message;
}

// The key stays 0 here, since NewAlarmLogEntry() assigns it. The channel is narrowed to 8 bits, so
// callers must keep it within 0 to 255.
Alarm_Log_Entry_t AlarmRow(int device, int channel)
{
    Alarm_Log_Entry_t row{};
    row.nDevId = device;
    row.nChannel = static_cast<uint8_t>(channel);
    row.nAlarmType = ALARM_MOTION;
    row.bActive = 1;
    row.nAlarmTime = 1700000000;
    return row;
}

// Counts its own deletions in a counter that belongs to the test. The counter must outlive the
// object, because the destructor writes to it.
struct Linkage
{
    explicit Linkage(std::atomic<int>* deleted)
        : m_deleted(deleted)
    {
    }
    ~Linkage() { ++*m_deleted; }
    std::atomic<int>* m_deleted;
};

} // namespace

class tst_ContextQueues : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void popFromEmptyQueueLeavesOutUntouched();
    void waitOnEmptyQueueEndsAtTimeout();
    void waitEndsWithPushFromAnotherThread();
    void guiQueueGivesOldestFirst();
    void pushesFromSeveralThreadsKeepTheirOrder_data();
    void pushesFromSeveralThreadsKeepTheirOrder();
    void takeGuiMsgByKey();
    void pendingRequestsNumberedAndMatchedOnce();
    void serialsShareOneSequence();
    void alarmEventTakenOnce();
    void clearingAlarmEventsReleasesLinkage();
    void alarmLogEntriesAreReused();
    void alarmLogEntriesUsedFromTwoThreads();
    void logicHubMadeOnDemandUntilTheFactoryGoes();

private:
    FixtureTree* m_tree = nullptr;
    CGlobalContext* m_context = nullptr;
};

// Qt Test calls this before each test function and again for each data row, so the two rows of the
// threaded test do not share a queue.
void tst_ContextQueues::init()
{
    m_tree = new FixtureTree;
    m_context = CGlobalContext::CreateInstance(m_tree->ProgramFolder());
}

void tst_ContextQueues::cleanup()
{
    // The context goes before the fixture tree, so the folder it was created for exists as long as
    // it does.
    CGlobalContext::ReleaseInstance();
    m_context = nullptr;
    delete m_tree;
    m_tree = nullptr;
}

void tst_ContextQueues::popFromEmptyQueueLeavesOutUntouched()
{
    // The values 99 and 5 are markers: an empty queue must return -1 without clearing or half
    // filling the caller's message.
    Inner_Msg_t out = Message(99, 5);
    QCOMPARE(m_context->PopGuiMsg(out), -1);
    QCOMPARE(out.nMsgId, 99);
    QCOMPARE(out.nParam[0], 5);
}

void tst_ContextQueues::waitOnEmptyQueueEndsAtTimeout()
{
    Inner_Msg_t out = Message(99, 5);
    QCOMPARE(m_context->WaitGuiMsg(out, 1), -1);
    QCOMPARE(out.nMsgId, 99);
    QCOMPARE(out.nParam[0], 5);
}

void tst_ContextQueues::waitEndsWithPushFromAnotherThread()
{
    // The push may happen before or after the wait below begins. Either way the wait has to return
    // the message, so the test needs no timing between the threads.
    std::thread pusher([this] { m_context->PushGuiMsg(Message(MSG_NOTIFY_VOLUME, 7)); });
    Inner_Msg_t out{};
    // The time-out only keeps a broken queue from hanging the test.
    QCOMPARE(m_context->WaitGuiMsg(out, 10000), 0);
    pusher.join();
    QCOMPARE(out.nMsgId, int(MSG_NOTIFY_VOLUME));
    QCOMPARE(out.nParam[0], 7);
}

void tst_ContextQueues::guiQueueGivesOldestFirst()
{
    Inner_Msg_t message = Message(MSG_NOTIFY_LOG);
    // Text in a later field shows that the whole message is copied into the queue and out again,
    // not just its id and parameters.
    qstrcpy(message.szText3, "third text");
    m_context->PushGuiMsg(message);
    m_context->PushGuiMsg(Message(MSG_NOTIFY_VOLUME));
    message.nMsgId = 0; // the queue holds its own copy

    Inner_Msg_t out{};
    QCOMPARE(m_context->PopGuiMsg(out), 0);
    QCOMPARE(out.nMsgId, int(MSG_NOTIFY_LOG));
    QCOMPARE(QByteArray(out.szText3), QByteArray("third text"));
    QCOMPARE(m_context->PopGuiMsg(out), 0);
    QCOMPARE(out.nMsgId, int(MSG_NOTIFY_VOLUME));
    QCOMPARE(m_context->PopGuiMsg(out), -1);
}

void tst_ContextQueues::pushesFromSeveralThreadsKeepTheirOrder_data()
{
    QTest::addColumn<bool>("waiting");
    QTest::newRow("pump polls") << false;
    QTest::newRow("pump waits for pushes") << true;
}

void tst_ContextQueues::pushesFromSeveralThreadsKeepTheirOrder()
{
    QFETCH(bool, waiting);
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    std::vector<std::thread> pushers;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop changes it while earlier threads
        // already run. Each message then carries its pusher in nMsgId and that pusher's count in
        // nParam[0].
        pushers.emplace_back([this, t] {
            for (int i = 0; i < kPerThread; ++i)
                m_context->PushGuiMsg(Message(t, i));
        });
    }
    // Popping while the pushers run, as the pump does.
    std::vector<int> next(kThreads, 0);
    int popped = 0;
    while (popped < kThreads * kPerThread) {
        Inner_Msg_t out{};
        // A non-zero result only means that nothing was there yet, or that the short wait ran out,
        // so the loop tries again until all 4 * 2000 = 8000 messages have arrived.
        if (waiting ? m_context->WaitGuiMsg(out, 10) != 0 : m_context->PopGuiMsg(out) != 0) {
            std::this_thread::yield();
            continue;
        }
        // Order is kept per pusher, while messages of different pushers may mix freely. After (2,
        // 0) and (2, 1) have been popped, next[2] is 2, and the next message of thread 2 must be
        // (2, 2).
        QCOMPARE(out.nParam[0], next[out.nMsgId]); // never out of order, never twice
        ++next[out.nMsgId];
        ++popped;
    }
    for (std::thread& pusher : pushers)
        pusher.join();
    Inner_Msg_t out{};
    QCOMPARE(m_context->PopGuiMsg(out), -1);
}

void tst_ContextQueues::takeGuiMsgByKey()
{
    m_context->PushGuiMsg(Message(1));
    // The push returns the key under which this one message can be taken. It sits between two
    // others, so taking it also shows that the queue's front is left alone.
    const int key = m_context->PushGuiMsg(Message(2));
    m_context->PushGuiMsg(Message(3));
    Inner_Msg_t out{};
    QCOMPARE(m_context->TakeGuiMsg(key, out), 0);
    QCOMPARE(out.nMsgId, 2);
    // A key works once; the second try must not fall back to another message.
    QCOMPARE(m_context->TakeGuiMsg(key, out), -1);
    QCOMPARE(m_context->PopGuiMsg(out), 0);
    QCOMPARE(out.nMsgId, 1);
}

void tst_ContextQueues::pendingRequestsNumberedAndMatchedOnce()
{
    Inner_Msg_t first = Message(MSG_LOGIN_DEVICE, 1);
    Inner_Msg_t second = Message(MSG_PTZ_MOVE, 2);
    // The request is passed by reference and gets its number written into nSeq, so the caller
    // knows which reply to expect.
    m_context->AddPendingRequest(first);
    m_context->AddPendingRequest(second);
    QCOMPARE(first.nSeq, 1);
    QCOMPARE(second.nSeq, 2);

    Inner_Msg_t stored{};
    // The second request is taken first: matching goes by number and not by age.
    QCOMPARE(m_context->TakePendingRequest(2, stored), 0);
    QCOMPARE(stored.nSeq, 2); // the stored copy carries its own number
    QCOMPARE(stored.nMsgId, int(MSG_PTZ_MOVE));

    Inner_Msg_t untouched = Message(55);
    QCOMPARE(m_context->TakePendingRequest(2, untouched), -1); // a second reply finds nothing
    QCOMPARE(m_context->TakePendingRequest(17, untouched), -1);
    QCOMPARE(untouched.nMsgId, 55);
}

void tst_ContextQueues::serialsShareOneSequence()
{
    Inner_Msg_t request = Message(MSG_PLAYBACK_QUERY);
    m_context->AddPendingRequest(request);
    // A bare serial uses up a number just as a request does, giving 1, 2, 3 across the three
    // calls. With separate counters a serial could equal the number of a waiting request.
    const int serial = m_context->GetNextSerial();
    Inner_Msg_t next = Message(MSG_PLAYBACK_START);
    m_context->AddPendingRequest(next);
    QCOMPARE(request.nSeq, 1);
    QCOMPARE(serial, 2);
    QCOMPARE(next.nSeq, 3);
}

void tst_ContextQueues::alarmEventTakenOnce()
{
    // The leading 0 is the key, which AddAlarmEvent() fills in on the caller's event as well as on
    // the stored one. The trailing 0 means that no linkage is attached.
    Alarm_Event_t event{0, 12, 3, ALARM_VIDEO_LOSS, 0};
    const int key = m_context->AddAlarmEvent(event);
    QCOMPARE(key, 1);
    QCOMPARE(event.nKey, key);

    Alarm_Event_t out{};
    QCOMPARE(m_context->TakeAlarmEvent(key, out), 0);
    QCOMPARE(out.nKey, key);
    QCOMPARE(out.nDevId, 12);
    QCOMPARE(out.nChannel, 3);
    QCOMPARE(out.nAlarmType, int(ALARM_VIDEO_LOSS));
    QCOMPARE(m_context->TakeAlarmEvent(key, out), -1);
}

void tst_ContextQueues::clearingAlarmEventsReleasesLinkage()
{
    std::atomic<int> deleted{0};
    // The registry owns the Linkage from here on and the event carries only its key, so the test
    // must not delete the object itself.
    Alarm_Event_t linked{0, 1, 0, ALARM_MOTION, CHandleRegistry::RegisterOwned(new Linkage(&deleted))};
    Alarm_Event_t plain{0, 2, 0, ALARM_INPUT, 0};
    m_context->AddAlarmEvent(linked);
    m_context->AddAlarmEvent(plain);

    m_context->ClearAlarmEvents();
    // Exactly one deletion: the linked event's object goes once, and the event with linkage key 0
    // releases nothing.
    QCOMPARE(deleted.load(), 1);
    QVERIFY(!CHandleRegistry::Resolve<Linkage>(linked.nLinkageKey));
    Alarm_Event_t out{};
    QCOMPARE(m_context->TakeAlarmEvent(plain.nKey, out), -1);
}

void tst_ContextQueues::alarmLogEntriesAreReused()
{
    const int first = m_context->NewAlarmLogEntry(AlarmRow(10, 0));
    const int second = m_context->NewAlarmLogEntry(AlarmRow(11, 1));
    QCOMPARE(first, 1);
    QCOMPARE(second, 2);

    Alarm_Log_Entry_t row{};
    // The row is copied out to the caller, so it stays readable after the entry is recycled.
    QVERIFY(m_context->FindAlarmLogEntry(second, row));
    QCOMPARE(row.nKey, second);
    QCOMPARE(row.nDevId, 11);
    QCOMPARE(int(row.nChannel), 1);
    QCOMPARE(int(row.bHandled), 0);

    m_context->RecycleAlarmLogEntry(first);
    m_context->RecycleAlarmLogEntry(99); // unknown: nothing happens
    QVERIFY(!m_context->FindAlarmLogEntry(first, row));

    // A recycled entry is used before a new key is made. A key kept by a caller after recycling
    // can therefore come to name another alarm: key 1 was device 10 and is now device 12.
    QCOMPARE(m_context->NewAlarmLogEntry(AlarmRow(12, 2)), first); // the recycled entry, its key kept
    QVERIFY(m_context->FindAlarmLogEntry(first, row));
    QCOMPARE(row.nDevId, 12);
    QCOMPARE(m_context->NewAlarmLogEntry(AlarmRow(13, 3)), 3); // free list empty: one more than the last
}

void tst_ContextQueues::alarmLogEntriesUsedFromTwoThreads()
{
    constexpr int kRows = 2000;
    std::atomic<bool> done{false};
    std::thread pump([this, &done] {
        for (int i = 0; i < kRows; ++i) {
            const int key = m_context->NewAlarmLogEntry(AlarmRow(i, i % 16));
            // Every odd row is given back at once. Row 0 keeps key 1, row 1 gets key 2 and returns
            // it, row 2 takes key 2 and keeps it, row 3 gets key 3 and returns it, and so on.
            if (i % 2)
                m_context->RecycleAlarmLogEntry(key);
        }
        done = true;
    });
    std::set<int> seen;
    while (!done) {
        for (int key = 1; key <= 8; ++key) {
            Alarm_Log_Entry_t row{};
            // A row may be absent, recycled or replaced between two looks, so only its key is
            // compared. A row that is found must carry the key it was asked for, even while the
            // other thread is writing.
            if (m_context->FindAlarmLogEntry(key, row))
                QCOMPARE(row.nKey, key);
        }
    }
    pump.join();
    // Each recycled key went to the next row, so half the rows stay filed under distinct keys.
    for (int key = 1; key <= kRows; ++key) {
        // The pump has ended, so the entries no longer change. Going up to kRows covers more keys
        // than were handed out, and the unused ones are simply not found.
        Alarm_Log_Entry_t row{};
        if (m_context->FindAlarmLogEntry(key, row))
            seen.insert(key);
    }
    QCOMPARE(int(seen.size()), kRows / 2);
}

void tst_ContextQueues::logicHubMadeOnDemandUntilTheFactoryGoes()
{
    int modulesMade = 0;
    int hubsMade = 0;
    // The module factory is held by CLogicMdl and not by the context, so cleanup() does not remove
    // it. It refers to a local counter, which is why it must be cleared before this function
    // returns.
    CLogicMdl::SetModuleFactory(MODULE_REALPLAY, [&modulesMade](CProcessBase* router) {
        ++modulesMade;
        return new CProcessBase(router, false);
    });
    // Without a way to make one, there is no hub.
    QVERIFY(!m_context->GetLogicMdl());
    m_context->SetLogicMdlFactory([&] {
        ++hubsMade;
        // The pointer type carries its own deleter, so whoever supplies the hub also decides how
        // it is destroyed.
        return CGlobalContext::LogicMdlPtr(new CLogicMdl(), [](CLogicMdl* owned) { delete owned; });
    });
    CLogicMdl* const first = m_context->GetLogicMdl();
    QVERIFY(first);
    // A second call returns the same hub, and the counts below show that neither factory ran
    // again.
    QCOMPARE(m_context->GetLogicMdl(), first);
    QCOMPARE(hubsMade, 1);
    QCOMPARE(modulesMade, 1);

    // After a release the next call makes a new hub with new modules.
    m_context->ReleaseLogicMdl();
    QVERIFY(m_context->GetLogicMdl());
    QCOMPARE(hubsMade, 2);
    QCOMPARE(modulesMade, 2);

    // Once the factory is cleared (as the quit does), a released hub stays gone.
    m_context->SetLogicMdlFactory({});
    m_context->ReleaseLogicMdl();
    QVERIFY(!m_context->GetLogicMdl());
    QCOMPARE(hubsMade, 2);
    CLogicMdl::SetModuleFactory(MODULE_REALPLAY, {});
}

QTEST_GUILESS_MAIN(tst_ContextQueues)
#include "tst_contextqueues.moc"
