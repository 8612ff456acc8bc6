// The tour scheduler on a clock of the test's, driving a live page kept in memory: task and
// channel timings, windows the operator closed or opened, project mode, stop and restart, and
// edits of the running plan.

#include "CProcessMonitorProject.h"
#include "HandlerStoreFixture.h"
#include "LivePageModel.h"
#include "MonitorSchemeLock.h"
#include "TourPlanText.h"

#include <QDateTime>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// A Monday noon: far from midnight and from a change of summer time.
const int64_t kBase_s = QDateTime(QDate(2026, 3, 2), QTime(12, 0)).toSecsSinceEpoch();

// Local time on the day of kBase_s, so AtMinute(0, 10) lies 11 hours and 50 minutes before it.
int64_t AtMinute(int hour, int minute)
{
    return QDateTime(QDate(2026, 3, 2), QTime(hour, minute)).toSecsSinceEpoch();
}

} // namespace

// Feeds a CProcessMonitorProject with plans written as short texts and compares the events logged
// by a LivePageModel. Most tests set m_now_s and call Tick themselves, which makes each second
// exact; the restart and load tests let Start run the scheduler on a thread of its own. The page
// and the scheduler have separate clocks: the scheduler's decides when things change, the page's
// stamps the events. In each test the page is declared before the scheduler that points to it, and
// so is destroyed after it.
class tst_MonitorProject : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void timings_data();
    void timings();
    void projectModeChoosesTheSlot_data();
    void projectModeChoosesTheSlot();
    void stopClosesOnlyItsWindowsAndStartBeginsAgain();
    void pauseLeavesTheWindowsAlone();
    void editsOfTheRunningPlanUnderLoad();

private:
    XMLMonitorScheme* Scheme() const { return m_store->Store()->GetMonitorScheme(); }
    // Runs the operator's action "<tick> <verb> <arguments>" when it is due at this tick.
    void RunAction(const QString& action, int tick, XMLPlan* plan, LivePageModel& page);

    std::unique_ptr<HandlerStoreFixture> m_store;
    // Atomic because, after Start, the scheduler's thread reads the clock while the test thread
    // owns it.
    std::atomic<int64_t> m_now_s{0};
};

void tst_MonitorProject::init()
{
    m_store = std::make_unique<HandlerStoreFixture>();
    m_now_s = kBase_s;
}

void tst_MonitorProject::cleanup()
{
    m_store.reset();
}

// An action looks like "5 swap 1 2". Arguments are split at blanks, so a task text given to
// addtask may not contain any. A verb that is not listed does nothing.
void tst_MonitorProject::RunAction(const QString& action, int tick, XMLPlan* plan, LivePageModel& page)
{
    const QStringList words = action.split(QLatin1Char(' '));
    if (words.at(0).toInt() != tick)
        return;
    const QString& verb = words.at(1);
    // Held until the function returns and thus released before the test's next Tick.
    MonitorSchemeLock lock(m_store->Store());
    if (verb == QLatin1String("close")) {
        page.SetWindow(words.at(2).toInt(), LivePageModel::Window());
    } else if (verb == QLatin1String("operator")) {
        // Letters number the channels, four to a device, from device 1: E is 4, hence device 1 + 4
        // / 4 = 2 and channel 4 % 4 = 0, logged as "2:0".
        const int k = words.at(3).at(0).toLatin1() - 'A';
        page.SetWindow(words.at(2).toInt(), {1, LivePageModel::kOperatorKind, 1 + k / 4, k % 4});
    } else if (verb == QLatin1String("addtask")) {
        TourPlanText::AddTasks(plan, words.at(2));
    } else if (verb == QLatin1String("deltask")) {
        // The row gives a position counted from 0, while DeleteTask wants an id. The position has
        // to exist in the plan.
        plan->DeleteTask(plan->Tasks().At(words.at(2).toInt())->GetId());
    } else if (verb == QLatin1String("swap")) {
        plan->SwapTasks(words.at(2).toInt(), words.at(3).toInt());
    }
}

void tst_MonitorProject::timings_data()
{
    QTest::addColumn<QString>("tasks");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QStringList>("expected");

    // In a task text n is the number of windows, time the task's seconds, and w0 the channels of
    // window 0 with their stay in seconds; a "|" separates tasks. Here A plays from 0, B from 10,
    // A from 15 and B from 25. At 30 B's stay and the task end together, and the task's end
    // decides: the window closes and the round begins again with A. An event reads "<second> open
    // <window> <device>:<channel>".
    QTest::newRow("one task of 30 s, A 10 s then B 5 s")
        << "n=1;time=30;w0=A10,B5" << QStringList() << 32
        << QStringList{"0 count 1",    "0 open 0 1:0", "10 open 0 1:1", "15 open 0 1:0",
                       "25 open 0 1:1", "30 close 0",   "30 count 1",    "30 open 0 1:0"};
    // With nothing to change to, the end of the stay at 5, 10 and 15 must not open the channel
    // again.
    QTest::newRow("a single channel keeps playing") << "n=1;time=100;w0=A5" << QStringList() << 20
                                                    << QStringList{"0 count 1", "0 open 0 1:0"};
    // Window 0 has one channel and so stays closed for the rest of the task. Window 1 comes back
    // at 5, when its stay ends and C is due.
    QTest::newRow("windows the operator closed")
        << "n=2;time=100;w0=A5;w1=B5,C5" << QStringList{"2 close 0", "2 close 1"} << 12
        << QStringList{"0 count 2", "0 open 0 1:0", "0 open 1 1:1", "5 open 1 1:2", "10 open 1 1:1"};
    // The operator's E holds window 0: the change to C at 5 is left out, and at 10 only window 1
    // is closed. The new round then takes window 0 back for A.
    QTest::newRow("a window the operator opened")
        << "n=2;time=10;w0=A5,C5;w1=B5" << QStringList{"1 operator 0 E"} << 11
        << QStringList{"0 count 2",   "0 open 0 1:0", "0 open 1 1:1", "10 close 1",
                       "10 count 2", "10 open 0 1:0", "10 open 1 1:1"};
    // The text lists a tenth window, w9, but n is 9, so J is never opened.
    QTest::newRow("nine windows") << "n=9;time=100;w0=A5;w1=B5;w2=C5;w3=D5;w4=E5;w5=F5;w6=G5;w7=H5;w8=I5;w9=J5"
                                  << QStringList() << 1
                                  << QStringList{"0 count 9",    "0 open 0 1:0", "0 open 1 1:1", "0 open 2 1:2",
                                                 "0 open 3 1:3", "0 open 4 2:0", "0 open 5 2:1", "0 open 6 2:2",
                                                 "0 open 7 2:3", "0 open 8 3:0"};
    // A stay of 0 lasts until the next tick, giving one change a second and not an endless loop
    // within a tick.
    QTest::newRow("stay time 0") << "n=1;time=100;w0=A0,B0" << QStringList() << 4
                                 << QStringList{"0 count 1", "0 open 0 1:0", "1 open 0 1:1", "2 open 0 1:0",
                                                "3 open 0 1:1"};
    // Ticks 0 to 2 find no task and log nothing. The action runs before the tick of its second, so
    // the task starts at 3.
    QTest::newRow("a plan without tasks, a task added later")
        << QString() << QStringList{"3 addtask n=1;time=100;w0=A5"} << 5
        << QStringList{"3 count 1", "3 open 0 1:0"};
    // Deleting the running task at 5 does not cut it short. Its window plays on to 10, and then B,
    // now the first task, follows.
    QTest::newRow("the running task deleted: the next one follows")
        << "n=1;time=10;w0=A5|n=1;time=10;w0=B5|n=1;time=10;w0=C5" << QStringList{"5 deltask 0"} << 11
        << QStringList{"0 count 1", "0 open 0 1:0", "10 close 0", "10 count 1", "10 open 0 1:1"};
    // Positions count from 0, so the order becomes A, C, B: C (1:2) at 10 and B (1:1) at 20.
    QTest::newRow("tasks swapped while running: the new order follows")
        << "n=1;time=10;w0=A5|n=1;time=10;w0=B5|n=1;time=10;w0=C5" << QStringList{"5 swap 1 2"} << 21
        << QStringList{"0 count 1", "0 open 0 1:0", "10 close 0", "10 count 1", "10 open 0 1:2",
                       "20 close 0", "20 count 1", "20 open 0 1:1"};
}

void tst_MonitorProject::timings()
{
    QFETCH(QString, tasks);
    QFETCH(QStringList, actions);
    QFETCH(int, ticks);
    QFETCH(QStringList, expected);

    XMLPlan* plan = Scheme()->AddPlan("tour");
    TourPlanText::AddTasks(plan, tasks);
    // Seconds since kBase_s, so the expected events can be written with small numbers.
    LivePageModel page([this] { return m_now_s - kBase_s; });
    CProcessMonitorProject scheduler(&page, m_store->Store());
    scheduler.SetClock([this] { return m_now_s.load(); });
    scheduler.SetPlan(plan, true);
    for (int tick = 0; tick < ticks; ++tick) {
        m_now_s = kBase_s + tick;
        for (const QString& action : actions)
            RunAction(action, tick, plan, page);
        // Called directly, without Start, so that exactly one tick falls on each second.
        QVERIFY(scheduler.Tick());
    }
    QCOMPARE(page.Events(), expected);
}

void tst_MonitorProject::projectModeChoosesTheSlot_data()
{
    QTest::addColumn<int64_t>("now");
    QTest::addColumn<QStringList>("timetable");
    QTest::addColumn<QString>("opened");

    // Each slot "<begin minute> <plan>": plan 1 shows A, plan 2 B.
    QTest::newRow("00:10 reaches back to 23:00") << AtMinute(0, 10) << QStringList{"1380 1", "480 2"} << "1:0";
    QTest::newRow("09:00 takes 08:00") << AtMinute(9, 0) << QStringList{"1380 1", "480 2"} << "1:1";
    // The beginning is inclusive: a slot at minute 480 is already chosen at 08:00.
    QTest::newRow("a slot beginning this minute") << AtMinute(8, 0) << QStringList{"1380 1", "480 2"} << "1:1";
    // This row and the next swap only the order, which shows that the position in the list breaks
    // the tie, not the plan's id.
    QTest::newRow("two at 08:00: the first listed") << AtMinute(9, 0) << QStringList{"480 2", "480 1"} << "1:1";
    QTest::newRow("two at 08:00, other order") << AtMinute(9, 0) << QStringList{"480 1", "480 2"} << "1:0";
    QTest::newRow("a slot of a missing plan") << AtMinute(9, 0) << QStringList{"480 99"} << QString();
}

void tst_MonitorProject::projectModeChoosesTheSlot()
{
    QFETCH(int64_t, now);
    QFETCH(QStringList, timetable);
    QFETCH(QString, opened);

    XMLPlan* first = Scheme()->AddPlan("first");
    TourPlanText::AddTasks(first, "n=1;time=100;w0=A5");
    XMLPlan* second = Scheme()->AddPlan("second");
    TourPlanText::AddTasks(second, "n=1;time=100;w0=B5");
    XMLProject* project = Scheme()->AddProject("day");
    for (const QString& slot : timetable) {
        const int planNumber = slot.section(QLatin1Char(' '), 1).toInt();
        // The store assigns the plan ids, so 1 and 2 are translated into them. Any other number
        // passes through as it is, and 99 counts on no plan having that id.
        const int planId = planNumber == 1 ? first->GetId() : planNumber == 2 ? second->GetId() : planNumber;
        project->AddItem(planId, slot.section(QLatin1Char(' '), 0, 0).toUInt(), 0);
    }
    m_now_s = now;
    // This page's clock stands still, so events are stamped 0 whatever time of day the row sets.
    LivePageModel page([] { return 0; });
    CProcessMonitorProject scheduler(&page, m_store->Store());
    scheduler.SetClock([this] { return m_now_s.load(); });
    scheduler.SetProject(project);
    scheduler.Tick();

    const QStringList expected = opened.isEmpty() ? QStringList() : QStringList{"0 count 1", "0 open 0 " + opened};
    QCOMPARE(page.Events(), expected);
}

void tst_MonitorProject::stopClosesOnlyItsWindowsAndStartBeginsAgain()
{
    XMLPlan* plan = Scheme()->AddPlan("tour");
    TourPlanText::AddTasks(plan, "n=3;time=10;w0=A5;w1=B5;w2=C5|n=2;time=10;w0=D5;w1=E5");
    LivePageModel page([this] { return m_now_s - kBase_s; });
    CProcessMonitorProject scheduler(&page, m_store->Store());
    scheduler.SetClock([this] { return m_now_s.load(); });
    scheduler.SetTickPeriod(10);
    scheduler.SetPlan(plan, true);
    // Runs through second 10, where the second task takes over. The scheduler then holds windows 0
    // and 1 with D and E.
    for (int tick = 0; tick <= 10; ++tick) {
        m_now_s = kBase_s + tick;
        scheduler.Tick();
    }
    m_now_s = kBase_s + 11;
    // The operator takes window 1 from the tour. The events are cleared afterwards, so this change
    // does not appear among those of Stop.
    page.SetWindow(1, {1, LivePageModel::kOperatorKind, 3, 3});
    page.ClearEvents();

    // Works although Start was never called. Only window 0 still shows what the scheduler opened,
    // so only that one is closed.
    QVERIFY(scheduler.Stop());
    QCOMPARE(page.Events(), QStringList{"11 close 0"});
    QCOMPARE(page.GetWindow(1).devId, 3);
    QCOMPARE(page.GetWindow(1).state, 1);

    page.ClearEvents();
    // The plan is set again after the stop, and the tour has to begin with its first task of three
    // windows, not with the second task it was stopped in.
    scheduler.SetPlan(plan, true);
    QVERIFY(scheduler.Start());
    // The scheduler now ticks on its own thread, so the test waits up to ten seconds for the
    // events. The clock stays at 11, which is why all four carry that stamp.
    QTRY_VERIFY_WITH_TIMEOUT(page.Events().size() >= 4, 10000);
    QVERIFY(scheduler.Stop());
    QCOMPARE(page.Events().mid(0, 4), (QStringList{"11 count 3", "11 open 0 1:0", "11 open 1 1:1", "11 open 2 1:2"}));
}

void tst_MonitorProject::pauseLeavesTheWindowsAlone()
{
    XMLPlan* plan = Scheme()->AddPlan("tour");
    // With stays of one second, an unpaused tour would change the channel at each of the four
    // ticks below.
    TourPlanText::AddTasks(plan, "n=1;time=100;w0=A1,B1");
    LivePageModel page([this] { return m_now_s - kBase_s; });
    CProcessMonitorProject scheduler(&page, m_store->Store());
    scheduler.SetClock([this] { return m_now_s.load(); });
    scheduler.SetPlan(plan, true);
    scheduler.Tick();
    scheduler.Pause(true, false);
    for (int tick = 1; tick < 5; ++tick) {
        m_now_s = kBase_s + tick;
        scheduler.Tick();
    }
    // Compared before Stop, which would add the closing of window 0.
    QCOMPARE(page.Events(), (QStringList{"0 count 1", "0 open 0 1:0"}));
    QVERIFY(scheduler.Stop());
}

// Ticks as fast as the scheduler runs, on a clock that moves a second at every reading, while
// this thread adds, deletes, swaps and edits the running plan's tasks under the scheme lock.
// Built with -DSANITIZE=thread it shows that the two threads stay apart.
void tst_MonitorProject::editsOfTheRunningPlanUnderLoad()
{
    constexpr int kTicks = 10000;
    XMLPlan* plan = Scheme()->AddPlan("tour");
    TourPlanText::AddTasks(plan, "n=1;time=1;w0=A0,B0|n=4;time=2;w0=C0;w3=D0|n=2;time=0;w1=E0,F0");
    // Declared before the scheduler, whose clock refers to it from the other thread until Stop.
    std::atomic<int64_t> readings{0};
    LivePageModel page([] { return 0; });
    CProcessMonitorProject scheduler(&page, m_store->Store());
    // RotateTask and ApplyTask read the clock once each per tick.
    scheduler.SetClock([&readings] { return kBase_s + readings++; });
    scheduler.SetTickPeriod(0);
    scheduler.SetPlan(plan, true);
    QVERIFY(scheduler.Start());

    int round = 0;
    // Two readings a tick make 20000 readings for 10000 ticks. The loop counts the scheduler's
    // progress, not its own edits.
    while (readings.load() < 2 * kTicks) {
        // Yields while the lock is free: the previous round's lock ended with its scope, so the
        // scheduler gets a chance to take it.
        QThread::yieldCurrentThread();
        MonitorSchemeLock lock(m_store->Store());
        switch (round++ % 5) {
        case 0:
            TourPlanText::AddTasks(plan, "n=1;time=1;w0=G0,H0");
            break;
        case 1:
            // The last task is never deleted, so the plan does not run empty.
            if (plan->Tasks().Count() > 1)
                plan->DeleteTask(plan->Tasks().At(0)->GetId());
            break;
        case 2:
            // With a single task both positions are 0 and the swap changes nothing.
            plan->SwapTasks(0, plan->Tasks().Count() - 1);
            break;
        case 3:
            if (XMLTask* task = plan->Tasks().At(0))
                task->CopyFrom(TourPlanText::Task("n=1;time=1;w0=I0").get());
            break;
        default:
            if (plan->Tasks().Count() > 4)
                plan->DeleteTask(plan->Tasks().At(plan->Tasks().Count() - 1)->GetId());
            break;
        }
    }
    // Ends the scheduler's work before the events are read, so the list no longer grows during the
    // checks.
    QVERIFY(scheduler.Stop());

    const QStringList events = page.Events();
    // Guards against an empty success: without many task changes the edits would hardly have met a
    // running tour.
    QVERIFY(events.filter(QStringLiteral(" count ")).size() > 100);
    // Every channel opened is one the plan's tasks held.
    static const QRegularExpression known(QStringLiteral("^0 open \\d+ [123]:[0-3]$"));
    for (const QString& event : events.filter(QStringLiteral(" open ")))
        QVERIFY2(known.match(event).hasMatch(), qPrintable(event));
}

QTEST_MAIN(tst_MonitorProject)
#include "tst_monitorproject.moc"
