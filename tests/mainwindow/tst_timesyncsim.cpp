// The daily time sync end to end: the window's timer, the real login and configuration modules
// and a simulated device whose clock runs two hours late.

#include "CConfigureMdl.h"
#include "CDataCenter.h"
#include "CLoginDeviceMdl.h"
#include "DeviceRef.h"
#include "FixedText.h"
#include "LoginSdkEnvironment.h"
#include "MainWindowRig.h"

#include <QtTest>

#include <memory>

namespace {

// Port 0 leaves the choice of a free port to the simulator, so the test asks for the real one
// later. The offset of -7200 seconds puts the device two hours behind and must agree with
// kLateBy_s.
const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "name": "late", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 1,
     "clock_offset_s": -7200}
  ]
})";

constexpr int kWait_ms = 20000;
constexpr int kLateBy_s = 7200;

} // namespace

class tst_TimeSyncSim : public QObject
{
    Q_OBJECT
private slots:
    void syncSetsTheDeviceClock();
};

void tst_TimeSyncSim::syncSetsTheDeviceClock()
{
    LoginSdkEnvironment sdk;
    QVERIFY(sdk.Start(kSimConfig));
    CSdkManager* manager = sdk.Manager();
    MainWindowRig rig(
        MainWindowParts{},
        MainWindowRig::Modules{
            {MODULE_LOGINDEVICE,
             [manager](CProcessBase* router) { return new CLoginDeviceMdl(router, manager, nullptr); }},
            {MODULE_CONFIGURE, [manager](CProcessBase* router) { return new CConfigureMdl(router, manager); }}});
    CGlobalContext* context = rig.Context();
    context->m_bIsCheck = true;
    context->m_nCheckDate = 0;
    context->m_strCheckTime = QStringLiteral("03:00");

    DEVICEINFO device;
    CopyFixedText(device.DevName, "late");
    CopyFixedText(device.Adress, "127.0.0.1");
    CopyFixedText(device.UserName, "admin");
    CopyFixedText(device.PassWord, "good");
    device.Port = sdk.DevicePort(1);
    // Created before the device is added, or the signal carrying the new device's id would be
    // missed.
    QSignalSpy added(rig.Window(), &FatherTabWidget::sig_AddDevice);
    QCOMPARE(rig.Window()->AddDevice(device), 0);
    QCOMPARE(added.size(), 1);
    const int devId = static_cast<int>(added.at(0).at(0).toLongLong());
    // The login finishes after AddDevice has returned, and the sync needs a device that is logged
    // in.
    QTRY_VERIFY_WITH_TIMEOUT(DeviceRef(CDataCenter::GetInstance()->GetDevice(devId))->LoginHandle != 0, kWait_ms);

    // Asks the simulator each time, so it can be polled. The reply has three characters before the
    // number of seconds; a positive result means the device is behind this machine.
    const auto lateBy_s = [&] {
        return QDateTime::currentSecsSinceEpoch() - sdk.Control(QStringLiteral("clock 1")).mid(3).toLongLong();
    };
    // Leaves a minute of slack: anything above 7140 seconds shows that the device really starts
    // late.
    QVERIFY(lateBy_s() > kLateBy_s - 60);

    // Each tick reads one minute later, from 02:58 on: the sync minute comes on the third.
    int ticks = 0;
    // Only the time of day is made up. The result is measured against the real clock, so the
    // device must receive the true time and not 03:00.
    const QDateTime start(QDate::currentDate(), QTime(2, 58));
    rig.Window()->SetTimeSyncClock([&] { return start.addSecs(60 * ticks++); }, 5);
    // Checked in both directions, as an overcorrected clock would be wrong too; up to 5 seconds
    // are left for delay and rounding.
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(lateBy_s()) < 5, kWait_ms);
}

QTEST_MAIN(tst_TimeSyncSim)
#include "tst_timesyncsim.moc"
