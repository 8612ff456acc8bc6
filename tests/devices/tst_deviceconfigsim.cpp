// The configuration page on the real store, hub, login and configuration modules and main
// window, with a device of the simulator, driven by the screen's own buttons: settings read and
// saved on the device, relogin, and upgrades with their progress and their failures.

#include "CConfigureMdl.h"
#include "CDataCenter.h"
#include "CDeviceConfig.h"
#include "CDeviceHandle.h"
#include "CDeviceTreeWidget.h"
#include "CGuiCenter.h"
#include "CLoginDeviceMdl.h"
#include "CLoginDeviceTree.h"
#include "CSubRemoteCfg.h"
#include "DeviceRef.h"
#include "CInitLanguage.h"
#include "FixedText.h"
#include "LoginSdkEnvironment.h"
#include "MainWindowRig.h"
#include "ModalAnswer.h"
#include "TreeItemRoles.h"

#include <QtTest>
#include <QtWidgets>

#include <memory>

namespace {

const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "name": "one", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 4},
    {"id": 2, "name": "two", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 1,
     "server_firmware": "V2.0.0"},
    {"id": 3, "name": "three", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 1,
     "read_only_items": [65]},
    {"id": 4, "name": "four", "port": 0, "user": "admin", "password": "good", "class": 1, "analog_channels": 1}
  ]
})";

constexpr int kWait_ms = 20000;
const QString kChangeKept = QStringLiteral(
    "Your change is kept, not saved yet: Save sends it to the device; Refresh shows the device's own values instead.");

template <class T>
T* Child(QWidget* page, const char* name)
{
    return page->findChild<T*>(QLatin1String(name));
}

} // namespace

class tst_DeviceConfigSim : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void summaryShowsTheDevice();
    void refreshReadsAndSaveWrites();
    void deviceNotLoggedInFails();
    void upgradeFromFileShowsProgress();
    void upgradeFromServer_data();
    void upgradeFromServer();
    void upgradeFromAMissingFileEnds();
    void reloginBringsTheDeviceBack();
    void deviceGoneAndBack_data();
    void deviceGoneAndBack();
    void changeKeptWhileTheDeviceStays_data();
    void changeKeptWhileTheDeviceStays();
    void offlineDeviceChosenShowsNoOther();
    void saveTheDeviceRefusesSaysSo();
    void notServedDeviceGoneSaysOfflineOnly();

private:
    int AddSimDevice(int simDevice);
    bool LoggedIn(int devId) const { return LoginHandle(devId) != 0; }
    int LoginHandle(int devId) const
    {
        const DeviceRef device(CDataCenter::GetInstance()->GetDevice(devId));
        return device ? device->LoginHandle : 0;
    }
    void Bind(int devId);
    QStringList ConfigLog(int simDevice) const;

    LoginSdkEnvironment m_sdk;
    std::unique_ptr<MainWindowRig> m_rig;
    CDeviceConfig* m_page = nullptr;
    QTemporaryDir m_dir;
    QString StateLine() const { return Child<QLabel>(m_page, "settingsState")->text(); }
    QString Title(int simDevice) const
    {
        return QStringLiteral("sim (127.0.0.1:%1)").arg(m_sdk.DevicePort(simDevice));
    }

    int m_nDevice1 = 0;
    int m_nDevice2 = 0;
    int m_nDevice3 = 0;
    int m_nDevice4 = 0;
};

int tst_DeviceConfigSim::AddSimDevice(int simDevice)
{
    DEVICEINFO device;
    CopyFixedText(device.DevName, "sim");
    CopyFixedText(device.Adress, "127.0.0.1");
    CopyFixedText(device.UserName, "admin");
    CopyFixedText(device.PassWord, "good");
    device.Port = m_sdk.DevicePort(simDevice);
    QSignalSpy added(m_rig->Window(), &FatherTabWidget::sig_AddDevice);
    if (m_rig->Window()->AddDevice(device) != 0 || added.isEmpty())
        return 0;
    return static_cast<int>(added.at(0).at(0).toLongLong());
}

void tst_DeviceConfigSim::Bind(int devId)
{
    // The tree takes a device in once its login is announced, a little after the store has it.
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(devId), kWait_ms);
    QTRY_VERIFY_WITH_TIMEOUT((m_page->SelectDevice(devId), m_page->Host()->BoundDevice() == devId), kWait_ms);
}

QStringList tst_DeviceConfigSim::ConfigLog(int simDevice) const
{
    const QString answer = m_sdk.Control(QStringLiteral("configlog %1").arg(simDevice));
    return answer.mid(3).split(' ', Qt::SkipEmptyParts);
}

void tst_DeviceConfigSim::initTestCase()
{
    QVERIFY(m_sdk.Start(kSimConfig));
    CSdkManager* manager = m_sdk.Manager();
    qputenv("NY_CONFIGURE_LOG", m_dir.filePath("configure.log").toLocal8Bit());
    m_rig = std::make_unique<MainWindowRig>(
        MainWindowParts{},
        MainWindowRig::Modules{
            {MODULE_LOGINDEVICE,
             [manager](CProcessBase* router) { return new CLoginDeviceMdl(router, manager, nullptr); }},
            {MODULE_CONFIGURE, [manager](CProcessBase* router) { return new CConfigureMdl(router, manager); }}});
    m_rig->Context()->m_nUserRights = 0xFFFF;
    CGuiCenter::SetPageFactory(TAB_DEVICECFG, [](int) -> QWidget* { return new CDeviceConfig; });
    m_page = dynamic_cast<CDeviceConfig*>(CGuiCenter::GetInstance()->GetDeviceConfig());
    QVERIFY(m_page);
    m_page->resize(900, 600);
    m_page->show();
    m_nDevice1 = AddSimDevice(1);
    m_nDevice2 = AddSimDevice(2);
    m_nDevice3 = AddSimDevice(3);
    m_nDevice4 = AddSimDevice(4);
    QTRY_VERIFY_WITH_TIMEOUT(
        LoggedIn(m_nDevice1) && LoggedIn(m_nDevice2) && LoggedIn(m_nDevice3) && LoggedIn(m_nDevice4), kWait_ms);
}

void tst_DeviceConfigSim::cleanupTestCase()
{
    m_rig.reset();
    CGuiCenter::SetPageFactory(TAB_DEVICECFG, {});
    qunsetenv("NY_CONFIGURE_LOG");
}

void tst_DeviceConfigSim::summaryShowsTheDevice()
{
    Bind(m_nDevice1);
    QVERIFY(Child<QLabel>(m_page, "summaryText")->text().contains("Channels: 4"));
}

void tst_DeviceConfigSim::refreshReadsAndSaveWrites()
{
    Bind(m_nDevice1);
    m_sdk.Control("configclear 1");
    auto* tabs = Child<QTabWidget>(m_page, "configureTabs");
    tabs->setCurrentIndex(1);
    QCOMPARE(Child<QLabel>(m_page, "settingsState")->text(), QString("Settings read"));
    QVERIFY(ConfigLog(1).join(' ').contains("get:65:-1:16"));
    QVERIFY(Child<QLabel>(m_page, "networkText")->text().contains("127.0.0.1"));

    Child<QSpinBox>(m_page, "option1")->setValue(1234);
    Child<QSpinBox>(m_page, "option4")->setValue(-2);
    Child<QPushButton>(m_page, "btnSave")->click();
    QCOMPARE(Child<QLabel>(m_page, "settingsState")->text(), QString("Settings saved"));
    QCOMPARE(m_sdk.Control("item 1 65 -1"), QString("OK d20400000000000000000000feffffff"));

    // A refresh reads back what the device now holds.
    Child<QSpinBox>(m_page, "option1")->setValue(0);
    Child<QPushButton>(m_page, "btnRefresh")->click();
    QCOMPARE(Child<QSpinBox>(m_page, "option1")->value(), 1234);
    QCOMPARE(Child<QSpinBox>(m_page, "option4")->value(), -2);
    tabs->setCurrentIndex(0);
}

void tst_DeviceConfigSim::deviceNotLoggedInFails()
{
    Bind(m_nDevice1);
    CDeviceHandle::GetInstance()->LogoutDevice(m_nDevice1);
    QTRY_VERIFY_WITH_TIMEOUT(!LoggedIn(m_nDevice1), kWait_ms);
    auto* tabs = Child<QTabWidget>(m_page, "configureTabs");
    tabs->setCurrentIndex(1);
    QCOMPARE(Child<QLabel>(m_page, "settingsState")->text(), QString("Read failed"));
    tabs->setCurrentIndex(0);
    CDeviceHandle::GetInstance()->LoginDevice(m_nDevice1);
    Bind(m_nDevice1);
}

void tst_DeviceConfigSim::reloginBringsTheDeviceBack()
{
    if (!LoggedIn(m_nDevice1)) {
        CDeviceHandle::GetInstance()->LoginDevice(m_nDevice1);
        QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(m_nDevice1), kWait_ms);
    }
    Bind(m_nDevice1);
    const int sessionsBefore = m_sdk.Control("sessions 1").section("logins=", 1).section(' ', 0, 0).toInt();
    QVERIFY(sessionsBefore > 0);
    const int handleBefore = LoginHandle(m_nDevice1);
    QSignalSpy logins(m_rig->Window(), &FatherTabWidget::sig_LoginDevice);
    Child<QPushButton>(m_page, "btnRelogin")->click();
    // Back only once the new login is announced: the old handle may still be in the record. The
    // logout is seen in the new handle; its own announcement is left out when the new login
    // already stands by the time the old link's end is handled, which load can bring about.
    QTRY_VERIFY_WITH_TIMEOUT(logins.count() > 0, kWait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(m_nDevice1) && LoginHandle(m_nDevice1) != handleBefore, kWait_ms);
    QCOMPARE(m_sdk.Control("sessions 1").section("logins=", 1).section(' ', 0, 0).toInt(), sessionsBefore);
}

void tst_DeviceConfigSim::upgradeFromFileShowsProgress()
{
    Bind(m_nDevice2);
    QFile firmware(m_dir.filePath("firmware.bin"));
    QVERIFY(firmware.open(QIODevice::WriteOnly));
    firmware.write(QByteArray(600 * 1024, '\x5a'));
    firmware.close();
    QFile::remove(m_dir.filePath("configure.log"));
    Child<QTabWidget>(m_page, "configureTabs")->setCurrentIndex(3);
    Child<QLineEdit>(m_page, "firmwarePath")->setText(firmware.fileName());
    Child<QPushButton>(m_page, "btnUpgradeFile")->click();
    auto* bar = Child<QProgressBar>(m_page, "upgradeProgress");
    QTRY_VERIFY2_WITH_TIMEOUT(bar->value() == 100,
                              qPrintable(m_sdk.Control("upgrades 2") + " / " +
                                         Child<QLabel>(m_page, "upgradeState")->text() + " / " +
                                         QString::number(LoggedIn(m_nDevice2))),
                              kWait_ms);
    QTRY_COMPARE_WITH_TIMEOUT(Child<QLabel>(m_page, "upgradeState")->text(), QString("Upgrade done"), kWait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(m_sdk.Control("upgrades 2").contains("upgrades=1"), kWait_ms);

    // Every progress call reached the library on the GUI thread, rising through the sending and
    // again through the installing.
    QFile log(m_dir.filePath("configure.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    int last = -1;
    int calls = 0;
    int restarts = 0;
    QStringList sequence;
    for (const QByteArray& line : log.readAll().split('\n')) {
        if (!line.startsWith("Configure_UpgradePos"))
            continue;
        QVERIFY2(line.startsWith("Configure_UpgradePos gui "), line.constData());
        const QList<QByteArray> words = line.split(' ');
        const int percent = words.at(2).toInt();
        restarts += percent < last;
        last = percent;
        ++calls;
        sequence << QString::number(percent);
    }
    QVERIFY(calls >= 2);
    QVERIFY2(restarts <= 1, qPrintable(sequence.join(QLatin1Char(' '))));
    QCOMPARE(last, 100);
    Child<QTabWidget>(m_page, "configureTabs")->setCurrentIndex(0);
}

void tst_DeviceConfigSim::upgradeFromServer_data()
{
    QTest::addColumn<int>("simDevice");
    // The screen's upgrade state once the upgrade has ended.
    QTest::addColumn<QString>("state");
    QTest::newRow("nothing offered") << 1 << "Not upgraded: the device does not support this upgrade";
    QTest::newRow("firmware offered") << 2 << "Upgrade done";
}

// The upgrade's end is told once, on the screen's upgrade line; no message box says it again.
void tst_DeviceConfigSim::upgradeFromServer()
{
    QFETCH(int, simDevice);
    QFETCH(QString, state);
    const int devId = simDevice == 1 ? m_nDevice1 : m_nDevice2;
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(devId), kWait_ms);
    Bind(devId);
    ModalAnswer<CInformation> answer([](CInformation* box) { box->accept(); });
    Child<QTabWidget>(m_page, "configureTabs")->setCurrentIndex(3);
    Child<QPushButton>(m_page, "btnUpgradeServer")->click();
    if (simDevice == 2) {
        QTRY_COMPARE_WITH_TIMEOUT(Child<QProgressBar>(m_page, "upgradeProgress")->value(), 100, kWait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(m_sdk.Control("upgrades 2").contains("upgrades=2"), kWait_ms);
    }
    QTRY_COMPARE_WITH_TIMEOUT(Child<QLabel>(m_page, "upgradeState")->text(), state, kWait_ms);
    // A box would have come with the result, before the line changed.
    QCoreApplication::processEvents();
    QCOMPARE(answer.Count(), 0);
    Child<QTabWidget>(m_page, "configureTabs")->setCurrentIndex(0);
}

// A firmware file the device SDK cannot send: the upgrade does not start, and the screen says so
// rather than "Upgrading".
void tst_DeviceConfigSim::upgradeFromAMissingFileEnds()
{
    Bind(m_nDevice2);
    Child<QTabWidget>(m_page, "configureTabs")->setCurrentIndex(3);
    Child<QLineEdit>(m_page, "firmwarePath")->setText(m_dir.filePath("no such firmware.bin"));
    Child<QPushButton>(m_page, "btnUpgradeFile")->click();
    QTRY_COMPARE_WITH_TIMEOUT(Child<QLabel>(m_page, "upgradeState")->text(), QString("Upgrade failed"), kWait_ms);
    QCOMPARE(Child<QProgressBar>(m_page, "upgradeProgress")->value(), 0);
    Child<QTabWidget>(m_page, "configureTabs")->setCurrentIndex(0);
}

void tst_DeviceConfigSim::deviceGoneAndBack_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<bool>("previewing");
    // The settings line while the device is away: it never calls a value saved that is not.
    QTest::addColumn<QString>("stateWhileAway");
    QTest::newRow("a value changed, not saved") << true << false << "Changed, not saved yet";
    QTest::newRow("saved, nothing changed since") << false << false << "Settings saved";
    QTest::newRow("a preview playing") << false << true << "Settings saved";
}

// The device drops while its settings are on the page: the page greys and says why, the device
// stays in the tree shown offline, and once the device is back the page shows it again by itself.
void tst_DeviceConfigSim::deviceGoneAndBack()
{
    QFETCH(bool, edited);
    QFETCH(bool, previewing);
    QFETCH(QString, stateWhileAway);
    Bind(m_nDevice1);
    auto* tabs = Child<QTabWidget>(m_page, "configureTabs");
    tabs->setCurrentIndex(1);
    auto* option1 = Child<QSpinBox>(m_page, "option1");
    option1->setValue(1111);
    Child<QPushButton>(m_page, "btnSave")->click();
    QCOMPARE(StateLine(), QString("Settings saved"));
    if (edited) {
        option1->setValue(2222);
        QCOMPARE(StateLine(), QString("Changed, not saved yet"));
    }
    if (previewing) {
        tabs->setCurrentIndex(2);
        // Without the counter: this rig has no live-view module to take over its drawing hook.
        Child<QCheckBox>(m_page, "previewCounter")->setChecked(false);
        Child<QPushButton>(m_page, "btnPreviewStart")->click();
        QCOMPARE(Child<QLabel>(m_page, "previewState")->text(), QString("Started"));
    }

    QCOMPARE(m_sdk.Control("offline 1"), QString("OK"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->Host()->isEnabled(), kWait_ms);
    QCOMPARE(m_page->DeviceLine(),
             Title(1) + " is offline: this page takes it up again by itself once it is back, keeping a change not saved yet.");
    QVERIFY(m_page->Tree()->ShowsOffline(m_nDevice1));
    QCOMPARE(m_page->Host()->BoundDevice(), m_nDevice1);
    QCOMPARE(StateLine(), stateWhileAway);
    QCOMPARE(option1->value(), edited ? 2222 : 1111);
    // The greyed screen's preview is stopped: its Stop button is greyed with it.
    QCOMPARE(Child<QLabel>(m_page, "previewState")->text(), previewing ? QString("Stopped") : QString());
    QCOMPARE(m_rig->Context()->GetConfigWndInfo()->m_nPlayState, int(PLAY_IDLE));

    QCOMPARE(m_sdk.Control("online 1"), QString("OK"));
    QTRY_VERIFY_WITH_TIMEOUT(m_page->Host()->isEnabled(), kWait_ms);
    QCOMPARE(m_page->DeviceLine(), Title(1) + " is back online.");
    // Said for a few seconds; then the line names the device again.
    QTRY_COMPARE_WITH_TIMEOUT(m_page->DeviceLine(), Title(1), kWait_ms);
    QVERIFY(!m_page->Tree()->ShowsOffline(m_nDevice1));
    QCOMPARE(m_page->Host()->BoundDevice(), m_nDevice1);
    tabs->setCurrentIndex(1);
    if (!edited) {
        // Shown again as the device holds it.
        QTRY_COMPARE_WITH_TIMEOUT(StateLine(), QString("Settings read"), kWait_ms);
        QCOMPARE(option1->value(), 1111);
        tabs->setCurrentIndex(0);
        return;
    }
    // The operator's change is still there, said not to be saved, and Save takes it to the device.
    QCOMPARE(option1->value(), 2222);
    QCOMPARE(StateLine(), kChangeKept);
    QVERIFY(m_sdk.Control("item 1 65 -1").startsWith("OK 57040000"));
    Child<QPushButton>(m_page, "btnSave")->click();
    QCOMPARE(StateLine(), QString("Settings saved"));
    QVERIFY(m_sdk.Control("item 1 65 -1").startsWith("OK ae080000"));
    tabs->setCurrentIndex(0);
}

void tst_DeviceConfigSim::changeKeptWhileTheDeviceStays_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("kept");
    QTest::newRow("another tab and back") << "tab" << true;
    QTest::newRow("one of its channels chosen") << "channel" << true;
    QTest::newRow("another device chosen and back") << "device" << false;
}

// A change not saved yet stays while the page goes on showing its device; choosing another
// device shows that one, and the first one read afresh when it is chosen again.
void tst_DeviceConfigSim::changeKeptWhileTheDeviceStays()
{
    QFETCH(QString, step);
    QFETCH(bool, kept);
    // Chosen anew, whatever an earlier case left on the page.
    Bind(m_nDevice2);
    Bind(m_nDevice1);
    auto* tabs = Child<QTabWidget>(m_page, "configureTabs");
    tabs->setCurrentIndex(1);
    QTRY_COMPARE_WITH_TIMEOUT(StateLine(), QString("Settings read"), kWait_ms);
    auto* option3 = Child<QSpinBox>(m_page, "option3");
    const int held = option3->value();
    option3->setValue(held + 7);
    if (step == "tab") {
        tabs->setCurrentIndex(0);
        tabs->setCurrentIndex(1);
    } else if (step == "channel") {
        QTreeWidgetItem* device = nullptr;
        QTreeWidget* tree = m_page->Tree()->TreeWidget();
        for (QTreeWidgetItemIterator it(tree); *it && !device; ++it) {
            if ((*it)->data(0, TREE_ID_ROLE).toInt() == m_nDevice1 &&
                (*it)->data(0, TREE_KIND_ROLE).toInt() == TREE_NODE_DEVICE)
                device = *it;
        }
        QVERIFY(device && device->childCount() > 1);
        tree->setCurrentItem(device->child(1));
        QCOMPARE(m_page->Host()->BoundDevice(), m_nDevice1);
    } else {
        Bind(m_nDevice2);
        Bind(m_nDevice1);
        tabs->setCurrentIndex(0);
        tabs->setCurrentIndex(1);
    }
    QCOMPARE(m_page->DeviceLine(), Title(1));
    QCOMPARE(option3->value(), kept ? held + 7 : held);
    QCOMPARE(StateLine(), kept ? QString(step == "tab" ? "Changed, not saved yet" : kChangeKept)
                               : QString("Settings read"));
    tabs->setCurrentIndex(0);
}

// Choosing a device that is offline shows none of the device chosen before it.
void tst_DeviceConfigSim::offlineDeviceChosenShowsNoOther()
{
    Bind(m_nDevice1);
    QCOMPARE(m_sdk.Control("offline 2"), QString("OK"));
    QTRY_VERIFY_WITH_TIMEOUT(m_page->Tree()->ShowsOffline(m_nDevice2), kWait_ms);
    m_page->SelectDevice(m_nDevice2);
    QCOMPARE(m_page->Host()->BoundDevice(), 0);
    QVERIFY(!m_page->Host()->isEnabled());
    QVERIFY(m_page->DeviceLine().startsWith(Title(2) + " is offline"));
    QCOMPARE(Child<QLabel>(m_page, "summaryText")->text(), QString("No device"));
    QCOMPARE(m_sdk.Control("online 2"), QString("OK"));
    QTRY_COMPARE_WITH_TIMEOUT(m_page->Host()->BoundDevice(), m_nDevice2, kWait_ms);
    QVERIFY(m_page->Host()->isEnabled());
    QVERIFY(Child<QLabel>(m_page, "summaryText")->text().contains("Channels: 1"));
}

// A save the device does not take says so, and keeps saying the values are not saved.
void tst_DeviceConfigSim::saveTheDeviceRefusesSaysSo()
{
    Bind(m_nDevice3);
    auto* tabs = Child<QTabWidget>(m_page, "configureTabs");
    tabs->setCurrentIndex(1);
    QCOMPARE(StateLine(), QString("Settings read"));
    const QString before = m_sdk.Control("item 3 65 -1");
    Child<QSpinBox>(m_page, "option2")->setValue(77);
    Child<QPushButton>(m_page, "btnSave")->click();
    QCOMPARE(StateLine(), QString("Not saved: the device did not take the settings"));
    QCOMPARE(m_sdk.Control("item 3 65 -1"), before);
    tabs->setCurrentIndex(0);
}

// A device of a kind the screen does not serve drops while chosen: the line says it is offline and
// cannot be configured here, and speaks of no change kept, the screen holding none of it.
void tst_DeviceConfigSim::notServedDeviceGoneSaysOfflineOnly()
{
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(m_nDevice4), kWait_ms);
    QTRY_VERIFY_WITH_TIMEOUT((m_page->SelectDevice(m_nDevice4), m_page->DeviceLine().startsWith(Title(4))), kWait_ms);
    QVERIFY2(m_page->DeviceLine().contains("cannot be configured here"), qPrintable(m_page->DeviceLine()));
    QVERIFY(!m_page->Host()->isEnabled());
    QCOMPARE(m_sdk.Control("offline 4"), QString("OK"));
    QTRY_VERIFY_WITH_TIMEOUT(m_page->Tree()->ShowsOffline(m_nDevice4), kWait_ms);
    QTRY_COMPARE_WITH_TIMEOUT(m_page->DeviceLine(), Title(4) + " is offline; it cannot be configured here.", kWait_ms);
    QCOMPARE(m_sdk.Control("online 4"), QString("OK"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->Tree()->ShowsOffline(m_nDevice4), kWait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(m_page->DeviceLine().contains("cannot be configured here: "), kWait_ms);
    QVERIFY(!m_page->Host()->isEnabled());
}

QTEST_MAIN(tst_DeviceConfigSim)
#include "tst_deviceconfigsim.moc"
