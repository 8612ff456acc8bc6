// The window's own services: the daily time sync against an injected clock, the backup control's
// refresh signal, the exit with and without ending the program, and the device-configuration
// page opened for a device.

#include "CDataCenter.h"
#include "CGuiCenter.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CMyLabel.h"
#include "CTitleFrame.h"
#include "ChannelKey.h"
#include "ConfigureMessages.h"
#include "FixedText.h"
#include "MainWindowRig.h"
#include "MessageView.h"
#include "ModalAnswer.h"
#include "RealPlayMessages.h"

#include <QPushButton>
#include <QLabel>
#include <QTreeWidget>
#include <QtTest>

namespace {
// Days of the week in December 2026.
const QDate kSaturday(2026, 12, 12);
const QDate kSunday(2026, 12, 13);
const QDate kWednesday(2026, 12, 16);
// A configuration message no test sends otherwise: once it has arrived, every earlier post has.
constexpr int kMarkerDevice = 424242;

int AddDevice(const char* name, int loginHandle)
{
    DEVICEINFO device;
    CopyFixedText(device.DevName, name);
    CopyFixedText(device.Adress, "127.0.0.1");
    device.Port = 9000 + loginHandle;
    const int devId = CDataCenter::GetInstance()->AddDevice(&device);
    if (DEVICEINFO* stored = CDataCenter::GetInstance()->GetDevice(devId)) {
        stored->LoginHandle = loginHandle;
        stored->Release();
    }
    return devId;
}

// The devices the configuration module was asked to sync, once the marker posted after them
// has arrived.
QList<int> SyncedDevices(MainWindowRig& rig)
{
    Inner_Msg_t marker{};
    marker.nMsgId = MSG_CFG_SYNC_TIME;
    marker.nMsgType = INNER_MSG_NOTIFY;
    WriteMsg(DeviceMsg{kMarkerDevice}, marker);
    rig.Window()->PostLogicMsg(marker);
    QList<int> synced;
    bool markerSeen = false;
    QDeadlineTimer limit(10000);
    while (!markerSeen && !limit.hasExpired()) {
        synced.clear();
        for (const Received& entry : rig.ConfigureModule()->log.Entries()) {
            if (entry.envelope.nMsgId != MSG_CFG_SYNC_TIME)
                continue;
            const int devId = ReadMsg<DeviceMsg>(entry.envelope).deviceId;
            if (devId == kMarkerDevice)
                markerSeen = true;
            else
                synced << devId;
        }
        if (!markerSeen)
            QTest::qWait(10);
    }
    return markerSeen ? synced : QList<int>{-1};
}
} // namespace

class tst_MainWindowServices : public QObject
{
    Q_OBJECT
private slots:
    void timeSync_data();
    void timeSync();
    void syncNow();
    void backupOperationsRefresh_data();
    void backupOperationsRefresh();
    void exit_data();
    void exit();
    void remoteConfigure();
    void alarmCounter();
    void alarmCounterStartsOverNoControl();
    void alarmCounterStartsClearOfTitleBar_data();
    void alarmCounterStartsClearOfTitleBar();
    void alarmCounterComesInsideAfterRestore();
    void clickOnTheClockReachesTheStrip();
    void alarmCounterLeavesControlsShownLater();
    void alarmCounterKeepsOffViewsAndChips();
};

void tst_MainWindowServices::timeSync_data()
{
    QTest::addColumn<bool>("isCheck");
    QTest::addColumn<int>("checkDate");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("checkTime");
    QTest::addColumn<bool>("synced");
    QTest::newRow("Sundays, on a Sunday") << true << 7 << kSunday << "03:00" << true;
    QTest::newRow("Sundays, on a Saturday") << true << 7 << kSaturday << "03:00" << false;
    QTest::newRow("Sundays, another minute") << true << 7 << kSunday << "04:30" << false;
    QTest::newRow("every day, on a Wednesday") << true << 0 << kWednesday << "03:00" << true;
    QTest::newRow("Wednesdays") << true << 3 << kWednesday << "03:00" << true;
    QTest::newRow("sync off") << false << 0 << kSunday << "03:00" << false;
}

void tst_MainWindowServices::timeSync()
{
    QFETCH(bool, isCheck);
    QFETCH(int, checkDate);
    QFETCH(QDate, day);
    QFETCH(QString, checkTime);
    QFETCH(bool, synced);
    MainWindowRig rig;
    CGlobalContext* context = rig.Context();
    context->m_bIsCheck = isCheck;
    context->m_nCheckDate = checkDate;
    context->m_strCheckTime = checkTime;
    const int loggedIn = AddDevice("logged in", 7);
    AddDevice("logged out", 0);
    const int alsoLoggedIn = AddDevice("also logged in", 9);

    // Each tick reads one minute later, from 02:57 to 03:04: the sync minute passes once.
    int ticks = 0;
    const QDateTime start(day, QTime(2, 57));
    rig.Window()->SetTimeSyncClock([&] { return start.addSecs(60 * ticks++); }, 5);
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 8, 10000);
    rig.Window()->SetTimeSyncClock([] { return QDateTime(kSunday, QTime(12, 0)); }, 60000);
    QCOMPARE(SyncedDevices(rig), synced ? (QList<int>{loggedIn, alsoLoggedIn}) : QList<int>{});
}

// The settings dialog's "check time" asks for the sync at once, whatever the schedule says.
void tst_MainWindowServices::syncNow()
{
    MainWindowRig rig;
    rig.Context()->m_bIsCheck = false;
    const int loggedIn = AddDevice("logged in", 7);
    AddDevice("logged out", 0);
    const int alsoLoggedIn = AddDevice("also logged in", 9);
    rig.Window()->SyncDeviceTimes();
    QCOMPARE(SyncedDevices(rig), (QList<int>{loggedIn, alsoLoggedIn}));
}

void tst_MainWindowServices::backupOperationsRefresh_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("operation");
    for (int state : {0, 1, 2}) {
        for (int operation = 0; operation < 4; ++operation)
            QTest::addRow("state %d, operation %d", state, operation) << state << operation;
    }
}

void tst_MainWindowServices::backupOperationsRefresh()
{
    QFETCH(int, state);
    QFETCH(int, operation);
    MainWindowRig rig;
    rig.Context()->m_nBackupState = state;
    rig.ClearSignals();
    FatherTabWidget* window = rig.Window();
    switch (operation) {
    case 0:
        window->StartBackUpProcess(true);
        break;
    case 1:
        window->PauseBackUp();
        break;
    case 2:
        window->ContinueBackUp();
        break;
    default:
        window->EmitBackStatusChange();
        break;
    }
    QTRY_COMPARE(rig.Signals(), QStringList{"sig_BackStatusChange"});
    // Only a start from state 0 changes the state at once: the stand-in runs, recording.
    QCOMPARE(rig.Context()->m_nBackupState.load(), state == 0 && operation == 0 ? 2 : state);
}

void tst_MainWindowServices::exit_data()
{
    QTest::addColumn<bool>("exitApp");
    QTest::addColumn<bool>("answerOk");
    QTest::addColumn<int>("backupState");
    QTest::addColumn<bool>("exitCode");
    QTest::addColumn<bool>("unwritable");
    QTest::newRow("close, confirmed") << false << true << 0 << false << false;
    QTest::newRow("exit, confirmed") << true << true << 0 << true << false;
    QTest::newRow("exit, backup running") << true << true << 2 << true << false;
    QTest::newRow("exit, cancelled") << true << false << 2 << false << false;
    // A folder in data.xml's place: what is not saved yet would be lost, and the question says so.
    QTest::newRow("exit, device file unwritable, cancelled") << true << false << 0 << false << true;
    QTest::newRow("exit, device file unwritable, confirmed") << true << true << 0 << true << true;
}

void tst_MainWindowServices::exit()
{
    QFETCH(bool, exitApp);
    QFETCH(bool, answerOk);
    QFETCH(int, backupState);
    QFETCH(bool, exitCode);
    QFETCH(bool, unwritable);
    QStringList asked;
    RecordingModule* liveView = nullptr;
    MainWindowRig rig({}, {{MODULE_REALPLAY, [&](CProcessBase* router) {
                                liveView = new RecordingModule(MODULE_REALPLAY, router);
                                liveView->onRequest = [](RecordingModule&, const Inner_Msg_Envelope_t& request) {
                                    const RealPlayRecordMsg stop = ReadMsg<RealPlayRecordMsg>(request);
                                    CDataCenter::GetInstance()->SetChannelRecording(
                                        MakeChannelKey(stop.deviceId, stop.channel), false);
                                    return 0;
                                };
                                return liveView;
                            }}});
    FatherTabWidget* window = rig.Window();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    rig.Context()->m_nBackupState = backupState;
    CDataCenter::GetInstance()->SetChannelRecording(MakeChannelKey(3, 1), true);

    const QString dataFile = rig.Tree().OrgFolder() + QStringLiteral("/data.xml");
    if (unwritable) {
        QVERIFY(QFile::remove(dataFile));
        QVERIFY(QDir().mkdir(dataFile));
    }
    ModalAnswer<CInformation> answer([&](CInformation* box) {
        asked << box->findChild<QLabel*>(QStringLiteral("labtext"))->text();
        if (answerOk)
            box->btnOk_click();
        else
            box->btnCancel_click();
    });
    // The application's own loop, as in the program: the last window's close ends it too.
    QTimer::singleShot(0, window, [&] {
        window->on_closeBtn_clicked(exitApp);
        if (window->isVisible())
            QCoreApplication::exit(1);
    });
    const int result = QCoreApplication::exec();
    QGuiApplication::setQuitOnLastWindowClosed(true);
    QCOMPARE(result == FatherTabWidget::kExitCode, exitCode);
    QCOMPARE(answer.Count(), 1);
    QCOMPARE(asked, QStringList{TranslateKey(unwritable ? "Main.The device file cannot be written. Exit anyway?"
                                                        : "Main.Are you sure to exit application?")});
    QCOMPARE(window->isVisible(), !answerOk);
    bool recording = false;
    QString key;
    CDataCenter::GetInstance()->GetFirstRecordingChannel(recording, key);
    QCOMPARE(recording, !answerOk);
    QCOMPARE(rig.Context()->m_bExitApp.load(), answerOk && exitApp);
    QCOMPARE(rig.Context()->m_bQuitPending.load(), answerOk && backupState != 0);
    // Told to quit, the controller takes the backup program as stopped.
    QCOMPARE(rig.Context()->m_nBackupState.load(), answerOk ? 0 : backupState);
    if (!answerOk)
        QCOMPARE(liveView->log.Entries().size(), size_t(0));
}

namespace {
// The device-configuration page as the window reaches it.
class ConfigPage : public QWidget, public IDeviceConfigPage
{
public:
    void SelectDevice(int devId) override { calls << QStringLiteral("select %1").arg(devId); }
    void ShowConfigScreen() override { calls << QStringLiteral("screen"); }
    QStringList calls;
};
} // namespace

void tst_MainWindowServices::remoteConfigure()
{
    ConfigPage* page = nullptr;
    CGuiCenter::SetPageFactory(TAB_DEVICECFG, [&](int) { return page = new ConfigPage; });
    MainWindowRig rig;
    rig.Context()->m_nUserRights = 0xFFFF;
    FatherTabWidget* window = rig.Window();
    window->LoadPreview();
    const int tabs = window->count();

    window->slot_ShowRemoteConfigure(nullptr);
    QCOMPARE(window->count(), tabs);
    QVERIFY(!page);

    // Never opened before: it opens now.

    const int devId = AddDevice("configured", 4);
    DEVICEINFO* device = CDataCenter::GetInstance()->GetDevice(devId);
    window->slot_ShowRemoteConfigure(device);
    device->Release();
    QVERIFY(page);
    QCOMPARE(window->currentWidget(), page);
    QCOMPARE(page->calls, (QStringList{QStringLiteral("select %1").arg(devId), "screen"}));
    CGuiCenter::SetPageFactory(TAB_DEVICECFG, {});
}

namespace {
// The floating alarm counter as the window reaches it.
class Counter : public QWidget, public IAlarmCounter
{
public:
    QWidget* Widget() override { return this; }
    void UpdateCount(int count) override { counts << count; }
    QList<int> counts;
};

// Window parts whose floating counter, of the counter's own size, is handed out in `counter`.
MainWindowParts CounterParts(Counter*& counter)
{
    MainWindowParts parts;
    parts.alarmCounter = [&counter] {
        counter = new Counter;
        counter->resize(96, 74);
        return counter;
    };
    return parts;
}

// Buttons down the right edge of a window of that size, from `top`, and along its bottom: where
// the corner would put a counter.
QList<QPushButton*> EdgeControls(QWidget* window, QSize size, int top)
{
    QList<QPushButton*> controls;
    for (int y = top; y < size.height() - 40; y += 40) {
        auto* button = new QPushButton(window);
        button->setGeometry(size.width() - 60, y, 60, 36);
        controls << button;
    }
    for (int x = 0; x < size.width() - 60; x += 60) {
        auto* button = new QPushButton(window);
        button->setGeometry(x, size.height() - 40, 56, 40);
        controls << button;
    }
    return controls;
}

// Buttons over the whole window below `top`: only the title band is left free.
QList<QPushButton*> ControlsBelow(QWidget* window, QSize size, int top)
{
    QList<QPushButton*> controls;
    for (int y = top; y < size.height(); y += 40) {
        for (int x = 0; x < size.width(); x += 60) {
            auto* button = new QPushButton(window);
            button->setGeometry(x, y, 60, 40);
            controls << button;
        }
    }
    return controls;
}

bool CoversNone(const QRect& at, const QList<QPushButton*>& controls)
{
    for (const QPushButton* button : controls) {
        if (at.intersects(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())))
            return false;
    }
    return true;
}
// Shows the window, waits until it has placed the counter and checks that the place, in `at`,
// lies inside the window over none of the controls.
void ShowAndCheckCounterPlace(FatherTabWidget* window, const QWidget* counter, const QList<QPushButton*>& controls,
                              QRect& at)
{
    const QPoint before = counter->pos();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_VERIFY(counter->pos() != before);
    at = QRect(counter->pos(), counter->size());
    QVERIFY(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()).contains(at));
    QVERIFY(CoversNone(at, controls));
}
} // namespace

void tst_MainWindowServices::alarmCounter()
{
    Counter* counter = nullptr;
    MainWindowParts parts;
    parts.alarmCounter = [&] { return counter = new Counter; };
    MainWindowRig rig(parts);
    QVERIFY(counter);
    rig.Context()->m_nAlarmUnhandled = 120;
    rig.Window()->RefreshAlarmNum();
    QCOMPARE(counter->counts, QList<int>{120});

    rig.Context()->m_bEventDialog = true;
    rig.Window()->SetEventDialogVisible();
    QVERIFY(counter->isVisible());
    rig.Context()->m_bEventDialog = false;
    rig.Window()->SetEventDialogVisible();
    QVERIFY(!counter->isVisible());
}

void tst_MainWindowServices::alarmCounterStartsOverNoControl()
{
    Counter* counter = nullptr;
    MainWindowRig rig(CounterParts(counter));
    FatherTabWidget* window = rig.Window();
    window->setGeometry(0, 0, 800, 600);
    const QList<QPushButton*> controls = EdgeControls(window, window->size(), 0);
    QRect at;
    ShowAndCheckCounterPlace(window, counter, controls, at);
}

// With a page full of controls the counter starts in the title band, yet over none of the title
// buttons painted there nor the clock.
void tst_MainWindowServices::alarmCounterStartsClearOfTitleBar_data()
{
    QTest::addColumn<int>("style");
    QTest::newRow("dark skin") << 1;
    QTest::newRow("white skin") << 2;
}

void tst_MainWindowServices::alarmCounterStartsClearOfTitleBar()
{
    QFETCH(int, style);
    Counter* counter = nullptr;
    MainWindowRig rig(CounterParts(counter), {}, style);
    // An administrator's window with its pages: every title button is painted.
    rig.Context()->m_nUserRights = 0xFFFF;
    FatherTabWidget* window = rig.Window();
    window->LoadPreview();
    window->setGeometry(0, 0, 800, 600);
    const QList<QPushButton*> controls = ControlsBelow(window, window->size(), 90);
    QRect at;
    ShowAndCheckCounterPlace(window, counter, controls, at);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!window->Frame()->ButtonPlaces().isEmpty());
    for (const QRect& place : window->Frame()->ButtonPlaces())
        QVERIFY(!at.intersects(QRect(window->mapToGlobal(place.topLeft()), place.size())));
    const auto* clock = window->findChild<QWidget*>(QStringLiteral("labTime"));
    QVERIFY(clock && clock->width() > 0);
    QVERIFY(!at.intersects(QRect(clock->mapToGlobal(QPoint(0, 0)), clock->size())));
}

// A click on the clock goes to the title strip under it, not to the clock.
void tst_MainWindowServices::clickOnTheClockReachesTheStrip()
{
    Counter* counter = nullptr;
    MainWindowRig rig(CounterParts(counter), {}, 1);
    FatherTabWidget* window = rig.Window();
    window->setGeometry(0, 0, 800, 600);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* clock = window->findChild<QWidget*>(QStringLiteral("labTime"));
    QVERIFY(clock && clock->isVisible() && !clock->size().isEmpty());
    QWidget* const under = window->childAt(clock->geometry().center());
    QVERIFY(under != clock);
}

// Left in the corner of the maximised window, the counter comes back inside the restored window,
// over none of its controls, and as near its spot as that allows.
void tst_MainWindowServices::alarmCounterComesInsideAfterRestore()
{
    Counter* counter = nullptr;
    MainWindowRig rig(CounterParts(counter));
    FatherTabWidget* window = rig.Window();
    window->setGeometry(100, 80, 560, 420);
    const QList<QPushButton*> controls = EdgeControls(window, window->size(), 40);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QRect normal = window->geometry();
    window->Frame()->ToggleMaximised();
    QTRY_VERIFY(window->geometry() != normal);
    const QRect maximised(window->mapToGlobal(QPoint(0, 0)), window->size());
    QTRY_VERIFY(counter->pos() != QPoint());
    counter->move(maximised.bottomRight() - QPoint(counter->width() + 10, counter->height() + 10));
    const QPoint spot = counter->pos();

    window->Frame()->ToggleMaximised();
    QTRY_COMPARE(window->geometry(), normal);
    const QRect inside(window->mapToGlobal(QPoint(0, 0)), window->size());
    QTRY_VERIFY(inside.contains(QRect(counter->pos(), counter->size())));
    const QRect at(counter->pos(), counter->size());
    QVERIFY(CoversNone(at, controls));
    for (const QRect& place : window->Frame()->ButtonPlaces())
        QVERIFY(!at.intersects(QRect(window->mapToGlobal(place.topLeft()), place.size())));
    // The nearest free place to the old spot lies in the bottom right quarter, left of the column.
    QVERIFY(at.right() < inside.left() + 500);
    QVERIFY(at.center().x() > inside.center().x());
    QVERIFY(at.center().y() > inside.center().y());
    QVERIFY(spot != counter->pos());
}

// A page that shows new controls where the counter rests, without a turn of the tabs, has them
// cleared: the window places its counter anew. A counter the operator moved stays where he put it.
void tst_MainWindowServices::alarmCounterLeavesControlsShownLater()
{
    Counter* counter = nullptr;
    MainWindowRig rig(CounterParts(counter));
    FatherTabWidget* window = rig.Window();
    window->setGeometry(0, 0, 800, 600);
    rig.Context()->m_bEventDialog = true;
    window->SetEventDialogVisible();
    QRect at;
    ShowAndCheckCounterPlace(window, counter, {}, at);
    if (QTest::currentTestFailed())
        return;

    auto* under = new QPushButton(window);
    under->setGeometry(QRect(window->mapFromGlobal(at.topLeft()), at.size()).adjusted(-10, -10, 10, 10));
    under->show();
    QTRY_VERIFY_WITH_TIMEOUT(CoversNone(QRect(counter->pos(), counter->size()), {under}), 10000);
    const QRect moved(counter->pos(), counter->size());
    QVERIFY(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()).contains(moved));

    const QPoint operatorSpot = under->mapToGlobal(QPoint(5, 5));
    counter->move(operatorSpot);
    // Two ticks of the clock, each of which would have moved a counter the window placed.
    const auto* clock = window->findChild<CMyLabel*>(QStringLiteral("labTime"));
    QVERIFY(clock);
    for (int tick = 0; tick < 2; ++tick) {
        const QString before = clock->GetText();
        QTRY_VERIFY_WITH_TIMEOUT(clock->GetText() != before, 10000);
    }
    QCOMPARE(counter->pos(), operatorSpot);
}

// A page with a tree down its right half and chips above it, as the users page shows a role:
// the counter rests left of them, over none.
void tst_MainWindowServices::alarmCounterKeepsOffViewsAndChips()
{
    Counter* counter = nullptr;
    MainWindowRig rig(CounterParts(counter));
    FatherTabWidget* window = rig.Window();
    window->setGeometry(0, 0, 800, 600);
    auto* tree = new QTreeWidget(window);
    tree->setGeometry(400, 200, 400, 400);
    for (int i = 0; i < 3; ++i)
        new QTreeWidgetItem(tree, QStringList{QStringLiteral("CH0%1").arg(i + 1)});
    auto* chips = new QWidget(window);
    chips->setObjectName(QStringLiteral("chips"));
    chips->setStyleSheet(QStringLiteral("QWidget#chips QLabel{background-color:#2d333c;color:#cfd6e0;}"));
    chips->setGeometry(400, 100, 400, 100);
    QList<QWidget*> avoided{tree};
    for (int i = 0; i < 3; ++i) {
        auto* chip = new QLabel(QStringLiteral("E-map"), chips);
        chip->setGeometry(i * 130, 40, 120, 23);
        avoided << chip;
    }
    QRect at;
    ShowAndCheckCounterPlace(window, counter, {}, at);
    if (QTest::currentTestFailed())
        return;
    for (const QWidget* widget : avoided)
        QVERIFY(!at.intersects(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size())));
}

QTEST_MAIN(tst_MainWindowServices)
#include "tst_mainwindowservices.moc"
