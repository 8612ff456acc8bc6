// The PTZ panel against the device simulator: a pad press to the simulated camera's record (200
// presses), a 64-point tour written from the tour editor to its last reply, and one binding of
// the panel to a window.

#include "BenchTiming.h"
#include "CConfigureMdl.h"
#include "CDataCenter.h"
#include "CLoginDeviceMdl.h"
#include "CPTZButtons.h"
#include "CPTZwnd.h"
#include "CPushButton.h"
#include "CToollistdialog.h"
#include "ConfigureMessages.h"
#include "DeviceStatus.h"
#include "FixedText.h"
#include "LoginSdkEnvironment.h"
#include "MainWindowRig.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <cstdio>
#include <functional>

namespace {

// Starts the simulator with one device of two analog channels, logs it in through a main-window
// rig that holds the login and configure modules, and marks two live windows as playing that
// device. Three measurements then run in order on one PTZ panel, all relying on the device id and
// window state set up before them. Each wait for a result runs the Qt event loop on the main
// thread until a condition holds. Results go to stdout; a failed start, login, press or tour goes
// to stderr and ends the run with exit code 1.
const QByteArray kSimConfig = R"({"control_port": 0, "devices": [
  {"id": 1, "name": "dome", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 2}]})";
constexpr int kPresses = 200;
constexpr int kTourPoints = 64;
constexpr int kBindings = 1000;
constexpr int kWait_ms = 30000;

// Polls without sleeping: processEvents returns as soon as nothing is pending, so done() is called
// very often and has to be cheap and repeatable.
bool WaitFor(const std::function<bool()>& done, int limit_ms)
{
    const BenchClock::time_point start = BenchClock::now();
    while (!done() && MillisecondsSince(start) < limit_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    // Asks once more, so a condition met during the last slice before the limit still counts as
    // success.
    return done();
}

int PtzRecords(LoginSdkEnvironment& sdk)
{
    // The first word of the reply is not a record, hence the minus one: a reply of three words
    // means two records. An empty reply gives -1, which also fails the callers' ">= 1" test.
    return static_cast<int>(sdk.Control(QStringLiteral("ptz 1")).split(QLatin1Char(' '), Qt::SkipEmptyParts).size()) - 1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared before the rig and so destroyed after it, because the rig's modules are handed this
    // environment's manager.
    LoginSdkEnvironment sdk;
    if (!sdk.Start(kSimConfig)) {
        std::fprintf(stderr, "the simulator or the SDKs did not start\n");
        return 1;
    }
    CSdkManager* const manager = sdk.Manager();
    MainWindowRig rig(MainWindowParts{},
                      MainWindowRig::Modules{{MODULE_LOGINDEVICE,
                                              [manager](CProcessBase* router) {
                                                  return new CLoginDeviceMdl(router, manager, nullptr);
                                              }},
                                             {MODULE_CONFIGURE, [manager](CProcessBase* router) {
                                                  return new CConfigureMdl(router, manager);
                                              }}});
    CGlobalContext* const context = rig.Context();
    context->currentUser = QStringLiteral("admin");
    context->userChannelRights.insert(QStringLiteral("admin"), QStringLiteral("admin"));
    DEVICEINFO device;
    CopyFixedText(device.DevName, "dome");
    CopyFixedText(device.Adress, "127.0.0.1");
    CopyFixedText(device.UserName, "admin");
    CopyFixedText(device.PassWord, "good");
    // The configuration asks for port 0, so the port really in use has to be read from the running
    // simulator.
    device.Port = sdk.DevicePort(1);
    QSignalSpy added(rig.Window(), &FatherTabWidget::sig_AddDevice);
    rig.Window()->AddDevice(device);
    // No events run between AddDevice and this line, so the signal must arrive during the call
    // itself. Without one the id is 0.
    const int devId = added.isEmpty() ? 0 : int(added.at(0).at(0).toLongLong());
    if (!WaitFor([devId] { return CDataCenter::GetInstance()->GetDeviceStatus(devId) == DEVICE_LOGGED_IN; }, kWait_ms)) {
        std::fprintf(stderr, "the device did not log in\n");
        return 1;
    }
    // The windows are only marked as playing; no stream is opened here. Window 0 gets channel 0
    // and window 1 gets channel 1, so the binding loop at the end switches between two different
    // channels.
    for (int index : {0, 1}) {
        CPlayWndInfo* const wnd = context->GetLiveWndInfo(0, index);
        wnd->m_nDevId = devId;
        wnd->m_nChannel = index;
        wnd->m_nPlayState = PLAY_LIVE;
    }
    CPTZwnd panel(0, nullptr);
    panel.show();
    panel.UpdatePtzStatus(0);

    // Pad press to the camera's record.
    CPushButton* const up = panel.findChild<CPTZButtons*>()->m_btnUp;
    std::vector<double> presses;
    for (int i = 0; i < kPresses; ++i) {
        // Clearing first makes the counts of 1 and 2 below refer to this press and its release
        // alone. It happens before the clock starts, so its cost is not measured.
        sdk.Control(QStringLiteral("ptzclear 1"));
        const BenchClock::time_point start = BenchClock::now();
        QTest::mousePress(up, Qt::LeftButton, {}, QPoint(63, 10));
        // Each check is itself a request to the simulator, so the measured time includes the
        // polling as well as the press.
        if (!WaitFor([&sdk] { return PtzRecords(sdk) >= 1; }, kWait_ms)) {
            std::fprintf(stderr, "press %d never reached the camera\n", i);
            return 1;
        }
        presses.push_back(MillisecondsSince(start));
        QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(63, 10));
        // The release leaves a record too. Waiting for it keeps it from landing after the next
        // round's clear, where it would pass for the next press.
        WaitFor([&sdk] { return PtzRecords(sdk) >= 2; }, kWait_ms);
    }
    // Sorting puts the longest press at the back, where the maximum is read.
    std::sort(presses.begin(), presses.end());
    std::printf("pad press to the camera's record: median %.2f ms, maximum %.2f ms (%d presses)\n", Median(presses),
                presses.back(), kPresses);

    // A 64-point tour, from OK to the last point's reply.
    CToollistdialog* const editor = panel.TourEditor();
    editor->LoadChannel(0, devId, 0);
    editor->SetTourIndex(0);
    QTableWidget* const table = editor->GetTourTable(1);
    // The button is looked up in row 0 on each pass, so the table must already have a row.
    // Starting from one row and adding one per click, 63 clicks give 64 rows.
    while (table->rowCount() < kTourPoints)
        table->cellWidget(0, CToollistdialog::COL_OPERATION)->findChild<QPushButton*>(QStringLiteral("btnAdd"))->click();
    int lastPoints = 0;
    // The id is tested before the payload is read, so other messages are never interpreted as a
    // tour point. Points count from 1 here, which makes index 64 the last one.
    QObject::connect(rig.Window(), &FatherTabWidget::sig_ptzOnLogicMsgAck, &panel,
                     [&lastPoints](Inner_Msg_t request, Inner_Msg_t&) {
                         if (request.nMsgId == MSG_PTZ_ADD_TOUR_POINT &&
                             ReadMsg<PtzTourPointMsg>(request).pointIndex == kTourPoints)
                             ++lastPoints;
                     });
    // Taken before the click, so the work done inside the OK handler is part of the result.
    const BenchClock::time_point tourStart = BenchClock::now();
    editor->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    if (!WaitFor([&lastPoints] { return lastPoints == 1; }, kWait_ms)) {
        std::fprintf(stderr, "the tour's last point was never answered\n");
        return 1;
    }
    std::printf("64-point tour from OK to its last reply: %.2f ms\n", MillisecondsSince(tourStart));

    // One binding.
    std::vector<double> bindings;
    for (int i = 0; i < kBindings; ++i) {
        const BenchClock::time_point start = BenchClock::now();
        // Alternates between windows 0 and 1, so every call after the first binds a different
        // window from the one before.
        panel.UpdatePtzStatus(i % 2);
        bindings.push_back(MillisecondsSince(start));
    }
    std::printf("one UpdatePtzStatus: median %.4f ms (%d bindings)\n", Median(bindings), kBindings);
    return 0;
}
