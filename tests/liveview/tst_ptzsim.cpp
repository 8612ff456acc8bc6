// The PTZ panel against the device simulator: NySDK registered as SDK factory 2 through an
// SDKInfo.xml of the test's own, the hub with the login and configuration modules and the main
// window's pump. What the simulated camera received is read from its PTZ log.

#include "CConfigureMdl.h"
#include "CDataCenter.h"
#include "CLoginDeviceMdl.h"
#include "CPTZButtons.h"
#include "CPTZwnd.h"
#include "CPushButton.h"
#include "CSdkManager.h"
#include "DeviceSimProcess.h"
#include "DeviceStatus.h"
#include "FixedText.h"
#include "MainWindowRig.h"

#include <QDir>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "name": "dome", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 2}
  ]
})";

const QByteArray kSdkInfo = R"(<?xml version="1.0" encoding="UTF-8"?>
<NetSDK>
    <Total Number="2">
        <NetSDKName path="libNySDK.so" fac="0" Dirpath="." Info="Ny" decode="0"/>
        <NetSDKName path="libNySDK.so" fac="2" Dirpath="." Info="Ny" decode="0"/>
    </Total>
</NetSDK>
<PlaySDK>
    <Total Number="0"/>
</PlaySDK>
)";

constexpr int kWait_ms = 30000;
constexpr int kFactory = 2;

} // namespace

class tst_PtzSim : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void padAndLensStartThenStop();
    void autoFocusIsOneCommand();
    void stopGoesToTheFirstCamera();

private:
    template <typename T>
    T* Child(const char* name) const
    {
        return m_panel->findChild<T*>(QLatin1String(name));
    }
    // The simulated camera's PTZ records since the last call.
    QStringList TakeLog();
    bool WaitLog(int count, QStringList& log);

    DeviceSimProcess m_sim;
    FixtureTree m_sdkTree;
    std::unique_ptr<CSdkManager> m_sdk;
    std::unique_ptr<MainWindowRig> m_rig;
    std::unique_ptr<CPTZwnd> m_panel;
    int m_devId = 0;
    int m_logTaken = 0;
};

void tst_PtzSim::initTestCase()
{
    QVERIFY2(m_sim.Start(kSimConfig), qPrintable(m_sim.Output()));
    // The run tree's NySDK, named as factories 0 and 2 in a description file of our own.
    const QString sdkFolder = m_sdkTree.ProgramFolder() + QStringLiteral("/SDK");
    QVERIFY(QDir().mkpath(sdkFolder));
    const QString runTreeSdk = DeviceSimProcess::BinFolder() + QStringLiteral("/SDK");
    for (const QString& library : QDir(runTreeSdk).entryList({QStringLiteral("*.so")}, QDir::Files))
        QVERIFY(QFile::link(runTreeSdk + QLatin1Char('/') + library, sdkFolder + QLatin1Char('/') + library));
    m_sdkTree.WriteFile(QStringLiteral("bin/SDK/SDKInfo.xml"), kSdkInfo);
    const QString programFolder = m_sdkTree.ProgramFolder();
    m_sdk = std::make_unique<CSdkManager>([programFolder] { return programFolder; });
    m_sdk->Init();
    QVERIFY(m_sdk->GetNetSdk(kFactory));
    CSdkManager* const manager = m_sdk.get();
    m_rig = std::make_unique<MainWindowRig>(
        MainWindowParts{},
        MainWindowRig::Modules{
            {MODULE_LOGINDEVICE, [manager](CProcessBase* router) { return new CLoginDeviceMdl(router, manager, nullptr); }},
            {MODULE_CONFIGURE, [manager](CProcessBase* router) { return new CConfigureMdl(router, manager); }}});
    CGlobalContext* const context = m_rig->Context();
    context->m_strUserName = QStringLiteral("admin");
    context->userChannelRights.insert(QStringLiteral("admin"), QStringLiteral("admin"));

    DEVICEINFO device;
    CopyFixedText(device.DevName, "dome");
    CopyFixedText(device.Adress, "127.0.0.1");
    CopyFixedText(device.UserName, "admin");
    CopyFixedText(device.PassWord, "good");
    device.Port = m_sim.DevicePort(1);
    device.DevFac = kFactory;
    QSignalSpy added(m_rig->Window(), &FatherTabWidget::sig_AddDevice);
    QCOMPARE(m_rig->Window()->AddDevice(device), 0);
    QCOMPARE(added.count(), 1);
    m_devId = int(added.at(0).at(0).toLongLong());
    QTRY_COMPARE_WITH_TIMEOUT(CDataCenter::GetInstance()->GetDeviceStatus(m_devId), int(DEVICE_LOGGED_IN), kWait_ms);

    // Two windows of page 0 show the camera's two channels.
    for (int index : {0, 1}) {
        CPlayWndInfo* const wnd = context->GetLiveWndInfo(0, index);
        wnd->m_nDevId = m_devId;
        wnd->m_nChannel = index;
        wnd->m_nPlayState = PLAY_LIVE;
        wnd->m_bOpened = 1;
        wnd->m_nWndKind = 1;
    }
    m_panel = std::make_unique<CPTZwnd>(0, nullptr);
    m_panel->show();
    Child<QPushButton>("btnMoreFunctions")->click();
}

void tst_PtzSim::init()
{
    m_rig->Context()->m_nActiveLiveWnd[0] = 0;
    m_panel->UpdatePtzStatus(0);
    TakeLog();
}

void tst_PtzSim::cleanupTestCase()
{
    m_panel.reset();
    m_rig.reset();
    if (m_sdk)
        m_sdk->UnInitAtProcessEnd();
    m_sim.Stop();
}

QStringList tst_PtzSim::TakeLog()
{
    // The log is read whole and only its new records taken: clearing it could drop a record
    // that arrives between the read and the clear.
    const QStringList all = m_sim.Control(QStringLiteral("ptz 1")).split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(1);
    const QStringList fresh = all.mid(m_logTaken);
    m_logTaken = static_cast<int>(all.size());
    return fresh;
}

bool tst_PtzSim::WaitLog(int count, QStringList& log)
{
    const QDeadlineTimer deadline(kWait_ms);
    while (log.size() < count && !deadline.hasExpired()) {
        QTest::qWait(20);
        log += TakeLog();
    }
    return log.size() == count;
}

void tst_PtzSim::padAndLensStartThenStop()
{
    CPTZButtons* const pad = Child<CPTZButtons>("btnptz");
    const QList<CPushButton*> segments = {pad->m_btnUp, pad->m_btnDown, pad->m_btnLeft, pad->m_btnRight, pad->m_btnUpLeft,
                                          pad->m_btnUpRight, pad->m_btnDownLeft, pad->m_btnDownRight, pad->m_btnCenter};
    const QStringList lens = {"btnZoomInc", "btnZoomDec", "btnFocusInc", "btnFocusDec", "btnApertureInc", "btnApertureDec"};
    QStringList log;
    for (CPushButton* segment : segments) {
        QTest::mousePress(segment, Qt::LeftButton, {}, QPoint(63, 63));
        QTest::mouseRelease(segment, Qt::LeftButton, {}, QPoint(63, 63));
        QVERIFY2(WaitLog(log.size() + 2, log), qPrintable(log.join(QLatin1Char(' '))));
    }
    for (const QString& name : lens) {
        auto* const button = m_panel->findChild<QPushButton*>(name);
        QTest::mousePress(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton);
        QVERIFY2(WaitLog(log.size() + 2, log), qPrintable(log.join(QLatin1Char(' '))));
    }
    // Each a start then a stop on the first channel.
    QCOMPARE(log.size(), 30);
    for (int i = 0; i < log.size(); ++i) {
        QVERIFY2(log[i].startsWith(QLatin1String("0:")), qPrintable(log[i]));
        QVERIFY2(log[i].endsWith(i % 2 == 0 ? QLatin1String(":0") : QLatin1String(":1")), qPrintable(log[i]));
        if (i % 2 == 1)
            QCOMPARE(log[i].section(QLatin1Char(':'), 1, 1), log[i - 1].section(QLatin1Char(':'), 1, 1));
    }
}

void tst_PtzSim::autoFocusIsOneCommand()
{
    Child<QPushButton>("btnAutoFous")->click();
    QStringList log;
    QVERIFY(WaitLog(1, log));
    QTest::qWait(200);
    log += TakeLog();
    QCOMPARE(log.size(), 1);
    QVERIFY(log[0].startsWith(QLatin1String("0:")));
}

void tst_PtzSim::stopGoesToTheFirstCamera()
{
    CPushButton* const up = Child<CPTZButtons>("btnptz")->m_btnUp;
    QTest::mousePress(up, Qt::LeftButton, {}, QPoint(63, 10));
    m_rig->Context()->m_nActiveLiveWnd[0] = 1;
    m_panel->UpdatePtzStatus(1);
    QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(63, 10));
    QStringList log;
    QVERIFY(WaitLog(2, log));
    QVERIFY2(log[0].startsWith(QLatin1String("0:")) && log[0].endsWith(QLatin1String(":0")), qPrintable(log[0]));
    QVERIFY2(log[1].startsWith(QLatin1String("0:")) && log[1].endsWith(QLatin1String(":1")), qPrintable(log[1]));
}

QTEST_MAIN(tst_PtzSim)
#include "tst_ptzsim.moc"
