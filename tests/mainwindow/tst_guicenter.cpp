/*
 * Checks a page registry that makes each page on demand through a factory registered per kind. The
 * factories here count their calls in g_calls and stamp kind and slot on a plain widget, so a test
 * can tell which factory ran, for what, and how often. The registry and the counts live for the
 * whole run and are not cleared between tests. Order therefore matters: Qt Test runs the slots as
 * declared, and the record plan page must still be missing when the worker thread asks for it,
 * before the table of getters makes it.
 */
#include "CGuiCenter.h"

#include <QMap>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <atomic>

namespace {

// What the factories were asked for: kind -> calls; the slot each live view was made for;
// whether any page was made off the GUI thread.
QMap<int, int> g_calls;
// Atomic because a factory called on a worker thread would write it there while the GUI thread
// reads it.
std::atomic<bool> g_madeOffGuiThread{false};

// The kind is captured by value, since the returned factory outlives this call and runs whenever
// the registry needs a page.
CGuiCenter::PageFactory RecordingFactory(int kind)
{
    return [kind](int slot) {
        // qApp lives on the GUI thread, so its thread is the one widgets must be made on. The flag
        // is only recorded here; the test that starts the worker checks it.
        if (QThread::currentThread() != qApp->thread())
            g_madeOffGuiThread = true;
        ++g_calls[kind];
        auto* page = new QWidget;
        page->setProperty("kind", kind);
        page->setProperty("slot", slot);
        return page;
    };
}

} // namespace

class TestGuiCenter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void eventPageMadeWithTheRegistry();
    void offGuiThreadMissingPageIsNullThenMade();
    void liveViewSlotTwoBeforeSlotZero();
    void kindAskedTwiceGivesOnePage_data();
    void kindAskedTwiceGivesOnePage();
    void kindsWithoutPageMakeNothing_data();
    void kindsWithoutPageMakeNothing();
    void kindWithoutFactoryGivesNull();
};

void TestGuiCenter::initTestCase()
{
    // Every kind gets a factory, also those that name no page, so that only the registry's own
    // rules decide what is made. The e-map page is left without one.
    for (int kind = 0; kind <= 16; ++kind) {
        if (kind != TAB_EMAP)
            CGuiCenter::SetPageFactory(static_cast<tab_type>(kind), RecordingFactory(kind));
    }
    // The factories must be registered before this first call: the next test expects the event
    // page to exist as soon as the registry does.
    CGuiCenter::GetInstance();
}

void TestGuiCenter::eventPageMadeWithTheRegistry()
{
    QCOMPARE(g_calls.value(TAB_EVENT), 1);
    QWidget* page = CGuiCenter::GetInstance()->GetEventWidget();
    QVERIFY(page);
    QCOMPARE(page->property("kind").toInt(), int(TAB_EVENT));
    QCOMPARE(g_calls.value(TAB_EVENT), 1);
}

void TestGuiCenter::offGuiThreadMissingPageIsNullThenMade()
{
    // A non-null start value, never dereferenced, so that the null checked below can only have
    // come from the getter.
    QWidget* fromWorker = reinterpret_cast<QWidget*>(1);
    QThread* worker = QThread::create([&fromWorker] { fromWorker = CGuiCenter::GetInstance()->GetRecordPlanWidget(); });
    worker->start();
    // This wait blocks the GUI thread without handling its events, so a getter that waited for the
    // GUI thread to make the page would run into the 10 seconds.
    QVERIFY(worker->wait(10000));
    delete worker;
    QCOMPARE(fromWorker, nullptr);
    // The queued request runs once the GUI thread handles its events.
    QTRY_COMPARE(g_calls.value(TAB_RECORDPLAN), 1);
    QVERIFY(!g_madeOffGuiThread);
    QWidget* page = CGuiCenter::GetInstance()->GetRecordPlanWidget();
    QVERIFY(page);
    QCOMPARE(page->property("kind").toInt(), int(TAB_RECORDPLAN));
    QCOMPARE(g_calls.value(TAB_RECORDPLAN), 1);
}

// Slots are filled out of order to show that each has its own page: slot 2 gives call 1, slot 0
// gives call 2, and asking for slot 2 again returns the first widget with the count still 2. Slots
// 4 and -1 are out of range and give null without reaching the factory.
void TestGuiCenter::liveViewSlotTwoBeforeSlotZero()
{
    CGuiCenter* center = CGuiCenter::GetInstance();
    QWidget* second = center->GetLiveViewWidget(2);
    QVERIFY(second);
    QCOMPARE(second->property("slot").toInt(), 2);
    QCOMPARE(g_calls.value(TAB_LIVEVIEW), 1);

    QWidget* first = center->GetLiveViewWidget(0);
    QVERIFY(first);
    QVERIFY(first != second);
    QCOMPARE(first->property("slot").toInt(), 0);
    QCOMPARE(center->GetLiveViewWidget(2), second);
    QCOMPARE(g_calls.value(TAB_LIVEVIEW), 2);
    QCOMPARE(center->GetLiveViewWidget(4), nullptr);
    QCOMPARE(center->GetLiveViewWidget(-1), nullptr);
    QCOMPARE(g_calls.value(TAB_LIVEVIEW), 2);
}

using Getter = QWidget* (CGuiCenter::*)();
// Lets a pointer to a member function travel through the test table as a QVariant.
Q_DECLARE_METATYPE(Getter)

void TestGuiCenter::kindAskedTwiceGivesOnePage_data()
{
    QTest::addColumn<Getter>("getter");
    QTest::addColumn<int>("kind");
    QTest::newRow("playback") << &CGuiCenter::GetPlayBackWidget << int(TAB_PLAYBACK);
    QTest::newRow("devices") << &CGuiCenter::GetDevicesWidget << int(TAB_DEVICES);
    QTest::newRow("users") << &CGuiCenter::GetUsersWidget << int(TAB_USER);
    // This page and the record plan's already exist from earlier tests, so their count of 1 also
    // shows that the page is kept across tests.
    QTest::newRow("event") << &CGuiCenter::GetEventWidget << int(TAB_EVENT);
    QTest::newRow("tour and task") << &CGuiCenter::GetTourTaskWidget << int(TAB_TOURTASK);
    QTest::newRow("device configuration") << &CGuiCenter::GetDeviceConfig << int(TAB_DEVICECFG);
    QTest::newRow("log") << &CGuiCenter::GetLogWidget << int(TAB_LOG);
    QTest::newRow("event configuration") << &CGuiCenter::GetEventCfg << int(TAB_EVENTCFG);
    QTest::newRow("record plan") << &CGuiCenter::GetRecordPlanWidget << int(TAB_RECORDPLAN);
}

void TestGuiCenter::kindAskedTwiceGivesOnePage()
{
    QFETCH(Getter, getter);
    QFETCH(int, kind);
    CGuiCenter* center = CGuiCenter::GetInstance();
    QWidget* page = (center->*getter)();
    QVERIFY(page);
    QCOMPARE(page->property("kind").toInt(), kind);
    QCOMPARE((center->*getter)(), page);
    // The exact count works because no other kind shares this counter: two requests, and whatever
    // earlier tests asked, add up to one factory call.
    QCOMPARE(g_calls.value(kind), 1);
}

void TestGuiCenter::kindsWithoutPageMakeNothing_data()
{
    QTest::addColumn<int>("kind");
    for (int kind : {1, 3, 4, 6, 16})
        QTest::addRow("kind %d", kind) << kind;
}

void TestGuiCenter::kindsWithoutPageMakeNothing()
{
    QFETCH(int, kind);
    // Raises the creation request directly, as no getter is used for these kinds; the events are
    // then processed in case the request is queued.
    emit CGuiCenter::GetInstance()->sig_Creat(kind);
    QCoreApplication::processEvents();
    QCOMPARE(g_calls.value(kind), 0);
}

void TestGuiCenter::kindWithoutFactoryGivesNull()
{
    // Asked twice, so that a first failed request leaves nothing behind that a second one would
    // return.
    QCOMPARE(CGuiCenter::GetInstance()->GetEMapEditPage(), nullptr);
    QCOMPARE(CGuiCenter::GetInstance()->GetEMapEditPage(), nullptr);
}

QTEST_MAIN(TestGuiCenter)
#include "tst_guicenter.moc"
