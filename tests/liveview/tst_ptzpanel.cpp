// The PTZ panel against the real device handler and store: what its pad, lens buttons, slider
// and auto focus post, where a held button's stop goes, and how binding a window sets the
// enabled controls and toggles.

#include "CDeviceHandle.h"
#include "CPTZButtons.h"
#include "CPTZwnd.h"
#include "CPushButton.h"
#include "ChannelKey.h"
#include "ConfigureMessages.h"
#include "DEVICEINFO.h"
#include "FixedText.h"
#include "HandlerStoreFixture.h"
#include "MessageView.h"
#include "RecordingMainWindowCalls.h"

#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>

#include <memory>

namespace {

constexpr int kPage = 1;
constexpr int kChannel = 2;
// A marker for the binding rows, not a rights value to store: it leaves the administrator entry
// made by init in place.
constexpr int kAdminRights = -1;

// A posted command together with its target. Device and channel belong to the comparison because
// one test uses two devices and must tell which of them got the stop. The speed field takes the
// message's value.
struct Sent
{
    int msgId = 0;
    int command = 0;
    int speed = 0;
    int stop = 0;
    int devId = 0;
    int channel = 0;
    bool operator==(const Sent& other) const
    {
        return msgId == other.msgId && command == other.command && speed == other.speed && stop == other.stop &&
               devId == other.devId && channel == other.channel;
    }
};

// Has to share the namespace of Sent so that QCOMPARE can find it when it prints a mismatch.
char* toString(const Sent& sent)
{
    return QTest::toString(QStringLiteral("msg %1 command %2 speed %3 stop %4 device %5 channel %6")
                               .arg(sent.msgId).arg(sent.command).arg(sent.speed).arg(sent.stop)
                               .arg(sent.devId).arg(sent.channel));
}

} // namespace

class tst_PtzPanel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void padButtonStartsAndStops_data();
    void padButtonStartsAndStops();
    void lensButtonStartsAndStops_data();
    void lensButtonStartsAndStops();
    void sliderStartsAtThePageSpeed();
    void autoFocusIsOneCommand();
    void stopGoesToTheWindowThatStarted();
    void binding_data();
    void binding();
    void functionAreaStaysOpenAcrossWindows();

private:
    int AddDevice(int factory);
    CPlayWndInfo* MakeLive(int index, int devId, int channel);
    QList<Sent> TakeSent();
    template <typename T>
    T* Child(const char* name) const
    {
        return m_panel->findChild<T*>(QLatin1String(name));
    }

    // The members are declared in the order in which init creates them, so their destruction runs
    // the other way and the panel goes first.
    std::unique_ptr<HandlerStoreFixture> m_store;
    std::unique_ptr<RecordingMainWindowCalls> m_mainWindow;
    std::unique_ptr<CPTZwnd> m_panel;
    int m_devId = 0;
    // Number of recorded messages already handed out by TakeSent. The recorder keeps its whole
    // list, so this marks where the next take begins.
    size_t m_taken = 0;
};

// Prepares an administrator and one device of factory 2 but binds no window: each test calls
// MakeLive and then UpdatePtzStatus itself. The taken count returns to 0 because the new recorder
// starts with an empty list.
void tst_PtzPanel::init()
{
    m_store = std::make_unique<HandlerStoreFixture>();
    m_mainWindow = std::make_unique<RecordingMainWindowCalls>();
    m_store->Context()->currentUser = QStringLiteral("admin");
    m_store->Context()->userChannelRights = {{QStringLiteral("admin"), QStringLiteral("admin")}};
    m_taken = 0;
    m_devId = AddDevice(2);
    QVERIFY(m_devId > 0);
    m_panel = std::make_unique<CPTZwnd>(kPage, nullptr);
    m_panel->show();
}

// The panel is destroyed first, then the shared device handler, while the recorder and the store
// still exist. Without the release the handler instance would carry over into the next test.
void tst_PtzPanel::cleanup()
{
    m_panel.reset();
    CDeviceHandle::ReleaseInstance();
    m_mainWindow.reset();
    m_store.reset();
}

// Gives the id under which the store keeps the device; init takes a value above 0 as success.
int tst_PtzPanel::AddDevice(int factory)
{
    DEVICEINFO device;
    CopyFixedText(device.DevName, "dome");
    CopyFixedText(device.Adress, "127.0.0.1");
    // Static, so the port keeps counting through the whole run, starting with 31001. Two devices
    // in one test therefore differ in their port even with the same factory and address.
    static int port = 31000;
    device.Port = ++port;
    device.DevType = 1;
    device.DevFac = factory;
    return m_store->Store()->AddDevice(&device);
}

// Changes the window's record in the context and nothing in the panel, which takes it up on the
// next UpdatePtzStatus. The returned pointer refers to that same record, so a test can adjust it
// before binding.
CPlayWndInfo* tst_PtzPanel::MakeLive(int index, int devId, int channel)
{
    CPlayWndInfo* wnd = m_store->Context()->GetLiveWndInfo(kPage, index);
    wnd->m_nDevId = devId;
    wnd->m_nChannel = channel;
    wnd->m_nPlayState = PLAY_LIVE;
    wnd->m_bOpened = 1;
    wnd->m_nWndKind = 1;
    return wnd;
}

// Reads from the mark to the end and then moves the mark: after a take of two messages, the next
// one starts at index 2. The message id is kept in the entry, so a command sent under the wrong id
// fails the comparison.
QList<Sent> tst_PtzPanel::TakeSent()
{
    QList<Sent> sent;
    const std::vector<Inner_Msg_t> posted = m_mainWindow->Posted();
    for (size_t i = m_taken; i < posted.size(); ++i) {
        const auto ptz = ReadMsg<PtzCommandMsg>(posted[i]);
        sent.append({posted[i].nMsgId, ptz.command, ptz.value, ptz.stop, ptz.deviceId, ptz.channel});
    }
    m_taken = posted.size();
    return sent;
}

// The segment number is the row's position, so this list must keep the same order as the button
// array in the test. For example "up-left" is the fifth row, giving segment 4 with command 32.
void tst_PtzPanel::padButtonStartsAndStops_data()
{
    QTest::addColumn<int>("segment");
    QTest::addColumn<int>("command");
    const std::pair<const char*, int> codes[] = {{"up", 0}, {"down", 1}, {"left", 2}, {"right", 3}, {"up-left", 32},
                                                 {"up-right", 33}, {"down-left", 34}, {"down-right", 35}, {"centre", 67}};
    int index = 0;
    for (const auto& [name, command] : codes)
        QTest::newRow(name) << index++ << command;
}

void tst_PtzPanel::padButtonStartsAndStops()
{
    QFETCH(int, segment);
    QFETCH(int, command);
    MakeLive(0, m_devId, kChannel);
    m_store->Context()->m_nActiveLiveWnd[kPage] = 0;
    m_panel->UpdatePtzStatus(0);
    auto* pad = Child<CPTZButtons>("btnptz");
    // Same order as the rows above; swapping two entries here would pair a button with another
    // one's command.
    CPushButton* const segments[] = {pad->m_btnUp, pad->m_btnDown, pad->m_btnLeft, pad->m_btnRight, pad->m_btnUpLeft,
                                     pad->m_btnUpRight, pad->m_btnDownLeft, pad->m_btnDownRight, pad->m_btnCenter};
    CPushButton* const button = segments[segment];
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(63, 63));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(63, 63));
    // Pressing posts the command with stop 0 and releasing posts the same command with stop 1. The
    // speed is 8 because the slider has not been moved.
    QCOMPARE(TakeSent(), (QList<Sent>{{MSG_PTZ_MOVE, command, 8, 0, m_devId, kChannel},
                                      {MSG_PTZ_MOVE, command, 8, 1, m_devId, kChannel}}));
}

void tst_PtzPanel::lensButtonStartsAndStops_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("command");
    QTest::newRow("zoom+") << "btnZoomInc" << 4;
    QTest::newRow("zoom-") << "btnZoomDec" << 5;
    QTest::newRow("focus+") << "btnFocusInc" << 6;
    QTest::newRow("focus-") << "btnFocusDec" << 7;
    QTest::newRow("aperture+") << "btnApertureInc" << 8;
    QTest::newRow("aperture-") << "btnApertureDec" << 9;
}

// Works like the pad, with a start on press and a stop on release, but the commands go out as
// MSG_PTZ_LENS.
void tst_PtzPanel::lensButtonStartsAndStops()
{
    QFETCH(QString, button);
    QFETCH(int, command);
    MakeLive(0, m_devId, kChannel);
    m_panel->UpdatePtzStatus(0);
    auto* const lens = m_panel->findChild<QPushButton*>(button);
    QTest::mousePress(lens, Qt::LeftButton);
    QTest::mouseRelease(lens, Qt::LeftButton);
    QCOMPARE(TakeSent(), (QList<Sent>{{MSG_PTZ_LENS, command, 8, 0, m_devId, kChannel},
                                      {MSG_PTZ_LENS, command, 8, 1, m_devId, kChannel}}));
}

// Moving the slider must reach three places: the context's speed for this page, the tool tip, and
// the next command, which then carries 3 in place of 8.
void tst_PtzPanel::sliderStartsAtThePageSpeed()
{
    MakeLive(0, m_devId, kChannel);
    m_panel->UpdatePtzStatus(0);
    auto* const slider = Child<QSlider>("StepSlider");
    QCOMPARE(slider->value(), 8);
    slider->setValue(3);
    QCOMPARE(m_store->Context()->m_nPtzSpeed[kPage], 3);
    QCOMPARE(slider->toolTip(), QStringLiteral("3"));
    auto* const lens = Child<QPushButton>("btnZoomInc");
    QTest::mousePress(lens, Qt::LeftButton);
    QTest::mouseRelease(lens, Qt::LeftButton);
    const QList<Sent> sent = TakeSent();
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].speed, 3);
    // The other pages keep their own speed.
    QCOMPARE(m_store->Context()->m_nPtzSpeed[0], 8);
}

// A click is a press and a release, yet just one message may follow: command 68 with stop 0 and no
// stop after it.
void tst_PtzPanel::autoFocusIsOneCommand()
{
    MakeLive(0, m_devId, kChannel);
    m_panel->UpdatePtzStatus(0);
    Child<QPushButton>("btnAutoFous")->click();
    QCOMPARE(TakeSent(), (QList<Sent>{{MSG_PTZ_MOVE, 68, 8, 0, m_devId, kChannel}}));
}

// The button is held while the active window changes. The stop must still go to the device and
// channel that got the start, or the first camera would keep moving. The second device uses
// channel 0, so a misdirected stop would differ in both fields.
void tst_PtzPanel::stopGoesToTheWindowThatStarted()
{
    const int second = AddDevice(2);
    MakeLive(0, m_devId, kChannel);
    MakeLive(1, second, 0);
    m_store->Context()->m_nActiveLiveWnd[kPage] = 0;
    m_panel->UpdatePtzStatus(0);
    CPushButton* const up = Child<CPTZButtons>("btnptz")->m_btnUp;
    QTest::mousePress(up, Qt::LeftButton, {}, QPoint(63, 10));
    // Both the context's active window and the panel's binding move on between press and release,
    // so the target has to be remembered from the press.
    m_store->Context()->m_nActiveLiveWnd[kPage] = 1;
    m_panel->UpdatePtzStatus(1);
    QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(63, 10));
    QCOMPARE(TakeSent(), (QList<Sent>{{MSG_PTZ_MOVE, 0, 8, 0, m_devId, kChannel},
                                      {MSG_PTZ_MOVE, 0, 8, 1, m_devId, kChannel}}));
    // The next press goes to the window now active.
    QTest::mousePress(up, Qt::LeftButton, {}, QPoint(63, 10));
    QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(63, 10));
    const QList<Sent> next = TakeSent();
    QCOMPARE(next.size(), 2);
    QCOMPARE(next[0].devId, second);
    QCOMPARE(next[1].devId, second);
}

// The running column is the stored mode: 1 scan, 2 pattern, 3 tour, 4 pan. In the rights column
// the PTZ right is the 8: 1 + 8 has it, while 1 + 2 + 4 + 16 lacks it. The "not live" row stores a
// tour, aux and mouse mode on purpose, to show that none of them appears on the panel.
void tst_PtzPanel::binding_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<int>("factory");
    QTest::addColumn<int>("running");
    QTest::addColumn<bool>("aux");
    QTest::addColumn<int>("mouseMode");
    QTest::addColumn<int>("rights");
    QTest::addColumn<bool>("steerable");
    QTest::addColumn<bool>("functions");
    QTest::addColumn<QString>("checkedToggle");

    QTest::newRow("not live") << false << 2 << 3 << true << 1 << kAdminRights << false << false << "";
    QTest::newRow("live idle") << true << 2 << 0 << false << 0 << kAdminRights << true << true << "";
    // Steering and the function area are separate results: factory 1 can be moved but gets no
    // functions.
    QTest::newRow("factory 1") << true << 1 << 0 << false << 0 << kAdminRights << true << false << "";
    QTest::newRow("scan") << true << 2 << 1 << false << 0 << kAdminRights << true << true << "btnScanstart";
    QTest::newRow("pattern") << true << 2 << 2 << false << 0 << kAdminRights << true << true << "btnPattenstart";
    QTest::newRow("tour") << true << 2 << 3 << false << 0 << kAdminRights << true << true << "btnTourstart";
    QTest::newRow("pan and aux") << true << 2 << 4 << true << 0 << kAdminRights << true << true << "btnPanstart";
    QTest::newRow("mouse mode") << true << 2 << 0 << false << 1 << kAdminRights << true << true << "";
    QTest::newRow("zoom mode") << true << 2 << 0 << false << 2 << kAdminRights << true << true << "";
    QTest::newRow("ptz right") << true << 2 << 0 << false << 0 << 1 + 8 << true << true << "";
    // Without the right the controls are locked, but the running scan is still shown on its
    // toggle.
    QTest::newRow("no ptz right") << true << 2 << 1 << false << 0 << 1 + 2 + 4 + 16 << false << false << "btnScanstart";
}

// Sets up window 4 with a device of its own, stores its state and rights, and then binds it. The
// setup must come before UpdatePtzStatus, which is the single step that brings it to the panel.
void tst_PtzPanel::binding()
{
    QFETCH(bool, live);
    QFETCH(int, factory);
    QFETCH(int, running);
    QFETCH(bool, aux);
    QFETCH(int, mouseMode);
    QFETCH(int, rights);
    QFETCH(bool, steerable);
    QFETCH(bool, functions);
    QFETCH(QString, checkedToggle);

    const int devId = AddDevice(factory);
    CPlayWndInfo* const wnd = MakeLive(4, devId, kChannel);
    // MakeLive has just marked the window as live, so the row that is not live has to take that
    // back here.
    wnd->m_nPlayState = live ? PLAY_LIVE : 0;
    wnd->m_nFunctionMode = mouseMode;
    PTZSTATEINFO state;
    state.nMode = running;
    state.byAuxFlag = aux ? 1 : 0;
    m_store->Store()->SetPtzState(MakeChannelKey(devId, kChannel), state);
    // Replaces the whole rights map, which also removes the administrator entry from init;
    // otherwise the limited rights would not count.
    if (rights != kAdminRights) {
        m_store->Context()->currentUser = QStringLiteral("operator");
        m_store->Context()->userChannelRights = {{MakeChannelKey(devId, kChannel), QString::number(rights)}};
    }
    // Toggles checked by an earlier window do not survive the binding.
    for (const char* name : {"btnScanstart", "btnPattenstart", "btnTourstart", "btnPanstart", "btnOpenAux"})
        Child<QPushButton>(name)->setChecked(true);

    m_panel->UpdatePtzStatus(4);

    QCOMPARE(m_panel->BoundWindow(), 4);
    for (const char* name : {"btnptz", "btnZoomInc", "btnZoomDec", "btnFocusInc", "btnFocusDec", "btnApertureInc",
                             "btnApertureDec", "btnMoreFunctions"})
        QVERIFY2(Child<QWidget>(name)->isEnabled() == steerable, name);
    QCOMPARE(Child<QWidget>("FunWidget")->isEnabled(), functions);
    QCOMPARE(Child<QWidget>("btnMouse")->isEnabled(), live);
    // Mode 1 alone checks this button. The zoom row has mode 2 and must leave it up.
    QCOMPARE(Child<QPushButton>("btnMouse")->isChecked(), live && mouseMode == 1);
    // The selector stays usable in all rows, even with a function running or no live window.
    QVERIFY(Child<QWidget>("comFunlist")->isEnabled());
    for (const char* name : {"btnScanstart", "btnPattenstart", "btnTourstart", "btnPanstart"})
        QVERIFY2(Child<QPushButton>(name)->isChecked() == (live && checkedToggle == QLatin1String(name)), name);
    QCOMPARE(Child<QPushButton>("btnOpenAux")->isChecked(), live && aux);
}

// Opening the area, choosing page 3 and switching windows must leave both the area and its page as
// they were. Window 7 was not made live, so the panel passes through a binding without functions
// on the way back to window 0.
void tst_PtzPanel::functionAreaStaysOpenAcrossWindows()
{
    MakeLive(0, m_devId, kChannel);
    m_panel->UpdatePtzStatus(0);
    // Has to exist before the first click, since a spy counts just the signals emitted after its
    // creation.
    QSignalSpy more(m_panel.get(), &CPTZwnd::sig_MoreFunctions);
    Child<QPushButton>("btnMoreFunctions")->click();
    QCOMPARE(more.count(), 1);
    // Opening through btnMoreFunctions also checks btnicon, and clicking btnicon closes the area
    // again. The signal comes both times, so the count goes from 1 to 2.
    QVERIFY(Child<QPushButton>("btnicon")->isChecked());
    Child<QComboBox>("comFunlist")->setCurrentIndex(3);
    QCOMPARE(Child<QStackedWidget>("FunWidget")->currentIndex(), 3);
    m_panel->UpdatePtzStatus(7);
    m_panel->UpdatePtzStatus(0);
    QVERIFY(Child<QWidget>("FunWidget")->isVisible());
    QVERIFY(Child<QWidget>("comFunlist")->isVisible());
    QCOMPARE(Child<QStackedWidget>("FunWidget")->currentIndex(), 3);
    Child<QPushButton>("btnicon")->click();
    QVERIFY(!Child<QWidget>("FunWidget")->isVisible());
    QCOMPARE(more.count(), 2);
}

// Runs the slots under an application object. As the class is defined in this source file, its moc
// output has to be included after it.
QTEST_MAIN(tst_PtzPanel)
#include "tst_ptzpanel.moc"
