// The tour scheduler with its real handler: the device handler and the main window's bridge,
// the hub with the device-login module, NySDK and the device simulator. The scheduler's windows
// on the first live-view page become live with the tour's open kind; Stop closes only those.

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CLoginDeviceMdl.h"
#include "CProjectCommandHandler.h"
#include "DeviceStatus.h"
#include "FixedText.h"
#include "LoginSdkEnvironment.h"
#include "MainWindowRig.h"
#include "TourPlanText.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// GateDevice logs in with this user and password and asks for the port of id 1, so these values
// must stay in step with it. The two channels are the 0 and 1 used by the plans.
const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "name": "gate", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 2}
  ]
})";

// An upper limit for each wait; a wait ends as soon as its condition holds.
constexpr int kWait_ms = 20000;

} // namespace

// Both tests share one rig and one logged-in device, with no reset in between. The first leaves
// window 2 playing, so the second keeps to windows 0 and 1.
class tst_ProjectCommandHandler : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void tourWindowsOpenAndStopClosesOnlyThem();
    void operatorWindowOutlivesTaskChanges();

private:
    // The simulator's device, added and logged in once; its id.
    int GateDevice();

    // Declared before m_rig, so it is destroyed after the rig, whose login module uses its
    // manager.
    LoginSdkEnvironment m_sdk;
    // Stays 0 until a login has succeeded.
    int m_nGateId = 0;
    std::unique_ptr<MainWindowRig> m_rig;
};

void tst_ProjectCommandHandler::initTestCase()
{
    // The simulator and SDK come first, because the module factory below captures the manager
    // pointer.
    QVERIFY(m_sdk.Start(kSimConfig));
    CSdkManager* manager = m_sdk.Manager();
    m_rig = std::make_unique<MainWindowRig>(
        MainWindowParts{}, MainWindowRig::Modules{{MODULE_LOGINDEVICE, [manager](CProcessBase* router) {
                                                       return new CLoginDeviceMdl(router, manager, nullptr);
                                                   }}});
}

void tst_ProjectCommandHandler::cleanupTestCase()
{
    // The command handler is released while the main window's rig still exists.
    CProjectCommandHandler::ReleaseInstance();
    m_rig.reset();
}

// Each test calls this, so either can run alone. It returns 0 when adding or login fails; the id
// is then not kept, and the next call tries again.
int tst_ProjectCommandHandler::GateDevice()
{
    if (m_nGateId != 0)
        return m_nGateId;
    DEVICEINFO device;
    CopyFixedText(device.DevName, "gate");
    CopyFixedText(device.Adress, "127.0.0.1");
    CopyFixedText(device.UserName, "admin");
    CopyFixedText(device.PassWord, "good");
    device.Port = m_sdk.DevicePort(1);
    // The spy must be in place before AddDevice, as the new id is taken from the signal's first
    // argument.
    QSignalSpy added(m_rig->Window(), &FatherTabWidget::sig_AddDevice);
    if (m_rig->Window()->AddDevice(device) != 0 || added.count() != 1)
        return 0;
    const int devId = static_cast<int>(added.at(0).at(0).toLongLong());
    CDataCenter* store = CDataCenter::GetInstance();
    if (QTest::qWaitFor([&] { return store->GetDeviceStatus(devId) == DEVICE_LOGGED_IN; }, kWait_ms))
        m_nGateId = devId;
    return m_nGateId;
}

void tst_ProjectCommandHandler::tourWindowsOpenAndStopClosesOnlyThem()
{
    const int devId = GateDevice();
    QVERIFY(devId != 0);
    CDataCenter* store = CDataCenter::GetInstance();

    // Window 0 cycles the device's channels 0 and 1, window 1 shows channel 1, window 2 channel 0.
    XMLPlan* plan = store->GetMonitorScheme()->AddPlan("tour");
    // The large times keep window 0 on its first channel while the checks run; the other test uses
    // time=2 to force changes.
    auto task = TourPlanText::Task("n=4;time=600");
    task->GetWindow(0)->AddChannel(devId, 0, 2, 300, 0);
    task->GetWindow(0)->AddChannel(devId, 1, 2, 300, 0);
    // The third argument is the stream type, checked below as 1 for this window.
    task->GetWindow(1)->AddChannel(devId, 1, 1, 300, 0);
    task->GetWindow(2)->AddChannel(devId, 0, 2, 300, 0);
    plan->AddTask(std::move(task));

    CGlobalContext* context = CGlobalContext::GetInstance();
    CPlayWndInfo* windows[4] = {};
    for (int i = 0; i < 4; ++i)
        windows[i] = context->GetLiveWndInfo(0, i);
    // Set up before Start so that the layout change is not missed.
    QSignalSpy split(m_rig->Window(), &FatherTabWidget::sig_ChangeShowWnd);

    CProcessMonitorProject& scheduler = CProjectCommandHandler::GetInstance()->GetMonitorProject();
    scheduler.SetPlan(plan, true);
    QVERIFY(scheduler.Start());
    // Opening is asynchronous, so all three windows are awaited before their fields are compared.
    QTRY_VERIFY_WITH_TIMEOUT(windows[0]->m_nPlayState == PLAY_LIVE && windows[1]->m_nPlayState == PLAY_LIVE &&
                                 windows[2]->m_nPlayState == PLAY_LIVE,
                             kWait_ms);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(windows[i]->m_nWndKind, int(WND_KIND_TOUR));
        QCOMPARE(windows[i]->m_nDevId, devId);
    }
    QCOMPARE(windows[0]->m_nChannel, 0);
    QCOMPARE(windows[1]->m_nChannel, 1);
    QCOMPARE(windows[1]->m_nStreamType, 1);
    // The layout has four windows but the task gives this one no channel, so it stays idle.
    QCOMPARE(windows[3]->m_nPlayState, int(PLAY_IDLE));
    QTRY_VERIFY_WITH_TIMEOUT(!split.isEmpty(), kWait_ms);
    QCOMPARE(split.last().at(0).toInt(), 4);

    // The operator drops channel 1 on window 2 during the tour.
    scheduler.Pause(true, false);
    // The window is edited while the scheduler is paused. Changing its kind from tour to live is
    // what takes it out of the tour; only the record changes here, no new stream is opened.
    windows[2]->m_nWndKind = WND_KIND_LIVE;
    windows[2]->m_nChannel = 1;
    scheduler.Pause(false, false);

    QVERIFY(scheduler.Stop());
    // These checks do not wait, so Stop must have closed the tour's windows by the time it
    // returns.
    QCOMPARE(windows[0]->m_nPlayState, int(PLAY_IDLE));
    QCOMPARE(windows[1]->m_nPlayState, int(PLAY_IDLE));
    QCOMPARE(windows[2]->m_nPlayState, int(PLAY_LIVE));
    QCOMPARE(windows[2]->m_nWndKind, int(WND_KIND_LIVE));
    QCOMPARE(windows[2]->m_nChannel, 1);
}

// A channel the operator put into a scheme's window stays there when the scheme goes on to its
// next task (and back), as the drop's prompt promises; the scheme's other windows change.
void tst_ProjectCommandHandler::operatorWindowOutlivesTaskChanges()
{
    const int devId = GateDevice();
    QVERIFY(devId != 0);
    CDataCenter* store = CDataCenter::GetInstance();
    XMLPlan* plan = store->GetMonitorScheme()->AddPlan("two tasks");
    // Window 0 gets channel 0 in the first task and 1 in the second. Window 1 is planned with
    // channel 0 in both, so a scheduler that took it back would show up as channel 0 instead of 1.
    for (int channel : {0, 1}) {
        auto task = TourPlanText::Task("n=4;time=2");
        task->GetWindow(0)->AddChannel(devId, channel, 1, 300, 0);
        task->GetWindow(1)->AddChannel(devId, 0, 1, 300, 0);
        plan->AddTask(std::move(task));
    }
    CGlobalContext* context = CGlobalContext::GetInstance();
    CPlayWndInfo* tourWindow = context->GetLiveWndInfo(0, 0);
    CPlayWndInfo* taken = context->GetLiveWndInfo(0, 1);
    CProcessMonitorProject& scheduler = CProjectCommandHandler::GetInstance()->GetMonitorProject();
    scheduler.SetPlan(plan, true);
    QVERIFY(scheduler.Start());
    QTRY_VERIFY_WITH_TIMEOUT(tourWindow->m_nPlayState == PLAY_LIVE && taken->m_nPlayState == PLAY_LIVE, kWait_ms);

    // The operator drops channel 1 on window 1 and confirms the prompt.
    scheduler.Pause(true, false);
    taken->m_nWndKind = WND_KIND_LIVE;
    taken->m_nChannel = 1;
    scheduler.Pause(false, false);
    // The scheme starts on channel 0, so the first change brings 1 and the next returns to 0. The
    // operator's window is checked after each.
    for (int channel : {1, 0}) {
        QTRY_VERIFY_WITH_TIMEOUT(tourWindow->m_nPlayState == PLAY_LIVE && tourWindow->m_nChannel == channel, kWait_ms);
        QCOMPARE(taken->m_nPlayState, int(PLAY_LIVE));
        QCOMPARE(taken->m_nWndKind, int(WND_KIND_LIVE));
        QCOMPARE(taken->m_nChannel, 1);
    }
    QVERIFY(scheduler.Stop());
    // Stop closes the window still owned by the scheme and leaves the operator's one playing.
    QCOMPARE(tourWindow->m_nPlayState, int(PLAY_IDLE));
    QCOMPARE(taken->m_nPlayState, int(PLAY_LIVE));
}

QTEST_MAIN(tst_ProjectCommandHandler)
#include "tst_projectcommandhandler.moc"
