// A simulated device logged in through the real hub and device-login module reaches the pages
// through the window's signals and their device-broadcast twins; a device that hangs does not
// hold the quit.

#include "CDataCenter.h"
#include "CDeviceBroadcasts.h"
#include "CDeviceHandle.h"
#include "CLoginDeviceMdl.h"
#include "FixedText.h"
#include "LoginSdkEnvironment.h"
#include "MainWindowRig.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "port": 0, "password": "good", "analog_channels": 4}
  ]})";
} // namespace

class tst_MainWindowLogin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void loginReachesTheSignals();
    void quitWithAHungDevice();

private:
    // The simulator's device 1 in the store; its id.
    int AddSimDevice();

    LoginSdkEnvironment m_sdk;
};

void tst_MainWindowLogin::initTestCase()
{
    QVERIFY(m_sdk.Start(kSimConfig));
}

void tst_MainWindowLogin::loginReachesTheSignals()
{
    CSdkManager* manager = m_sdk.Manager();
    MainWindowRig rig({}, {{MODULE_LOGINDEVICE, [manager](CProcessBase* router) {
                                return new CLoginDeviceMdl(router, manager, nullptr);
                            }}});
    const int devId = AddSimDevice();
    QVERIFY(devId > 0);

    QSignalSpy broadcast(CDeviceBroadcasts::GetInstance(), &CDeviceBroadcasts::sig_LoginDevice);
    CDeviceHandle::GetInstance()->LoginDevice(devId);

    QTRY_VERIFY_WITH_TIMEOUT(rig.Args("sig_LoginDevice").contains(QString::number(devId)), 20000);
    QVERIFY(rig.WaitDispatched());
    // Every emission has its twin; the device-state notice after the login redraws it once more.
    const QStringList logins = rig.Args("sig_LoginDevice");
    QCOMPARE(broadcast.size(), logins.size());
    for (int i = 0; i < logins.size(); ++i) {
        QCOMPARE(logins.at(i), QString::number(devId));
        QCOMPARE(broadcast.at(i).front().toLongLong(), qlonglong(devId));
    }
    const QStringList names = rig.Signals();
    QVERIFY(names.indexOf("sig_CreateDevChannelItem") >= 0);
    QVERIFY(names.indexOf("sig_CreateDevChannelItem") < names.indexOf("sig_LoginDevice"));
    QCOMPARE(names.count("sig_CreateDevChannelItem"), 1);
}

int tst_MainWindowLogin::AddSimDevice()
{
    DEVICEINFO device;
    CopyFixedText(device.DevName, "sim");
    CopyFixedText(device.Adress, "127.0.0.1");
    CopyFixedText(device.UserName, "admin");
    CopyFixedText(device.PassWord, "good");
    device.Port = m_sdk.DevicePort(1);
    return CDataCenter::GetInstance()->AddDevice(&device);
}

void tst_MainWindowLogin::quitWithAHungDevice()
{
    CSdkManager* manager = m_sdk.Manager();
    MainWindowRig rig({}, {{MODULE_LOGINDEVICE, [manager](CProcessBase* router) {
                                return new CLoginDeviceMdl(router, manager, nullptr);
                            }}});
    const int devId = AddSimDevice();
    QVERIFY(devId > 0);
    CDeviceHandle::GetInstance()->LoginDevice(devId);
    QTRY_VERIFY_WITH_TIMEOUT(rig.Args("sig_LoginDevice").contains(QString::number(devId)), 20000);

    // A device that stops answering while the client quits: the quit still ends.
    m_sdk.Sim().Pause();
    rig.DestroyWindow();
    m_sdk.Sim().Resume();
    QVERIFY(!FatherTabWidget::Instance());
}

QTEST_MAIN(tst_MainWindowLogin)
#include "tst_mainwindowlogin.moc"
