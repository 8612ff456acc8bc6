// The configuration page over the demo organisation's devices on the simulator, each chosen in
// the page's tree after Demo DVR, as an operator goes from one to the next: a device the screen
// serves is read, shown and written, and its write lands on that device alone; one it does not
// serve is said to be so, and nothing is read from or written to any device.

#include "CConfigureMdl.h"
#include "CDataCenter.h"
#include "CDeviceConfig.h"
#include "CDeviceTreeWidget.h"
#include "CGuiCenter.h"
#include "CInitLanguage.h"
#include "CLoginDeviceMdl.h"
#include "CLoginDeviceTree.h"
#include "CSubRemoteCfg.h"
#include "DeviceRef.h"
#include "FixedText.h"
#include "LoginSdkEnvironment.h"
#include "MainWindowRig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <QtWidgets>

#include <map>
#include <memory>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_deviceconfigdemo {

namespace {

constexpr int kWait_ms = 20000;
constexpr int kSettingsTab = 1;
constexpr int kSummaryTab = 0;
// The options record's item in the simulator.
constexpr int kOptionsItem = 65;

// The demo devices as the run command starts them, on ports the system chooses, without the
// directory, LAN search and cloud services (which listen on fixed ports) and their recordings.
QByteArray DemoDevices(QJsonArray* devices)
{
    QFile file(qEnvironmentVariable("WELO_SOURCE_DIR") + "/resources/DeviceSim/devicesim.json");
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QJsonObject config = QJsonDocument::fromJson(file.readAll()).object();
    for (const char* service : {"directory", "lan_search", "cloud"})
        config.remove(QLatin1String(service));
    config["control_port"] = 0;
    QJsonArray demo;
    for (const QJsonValue& value : config["devices"].toArray()) {
        QJsonObject device = value.toObject();
        device["port"] = 0;
        device.remove("recordings");
        demo.append(device);
    }
    config["devices"] = demo;
    *devices = demo;
    return QJsonDocument(config).toJson(QJsonDocument::Compact);
}

template <class T>
T* Child(QWidget* page, const char* name)
{
    return page->findChild<T*>(QLatin1String(name));
}

} // namespace

class tst_DeviceConfigDemo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void eachDeviceReadAndWrittenOrRefused_data();
    void eachDeviceReadAndWrittenOrRefused();

private:
    bool LoggedIn(int devId) const
    {
        const DeviceRef device(CDataCenter::GetInstance()->GetDevice(devId));
        return device && device->LoginHandle != 0;
    }
    void Choose(int simDevice);
    QString ConfigLog(int simDevice) const { return m_sdk.Control(QStringLiteral("configlog %1").arg(simDevice)); }

    LoginSdkEnvironment m_sdk;
    std::unique_ptr<MainWindowRig> m_rig;
    CDeviceConfig* m_page = nullptr;
    QJsonArray m_demo;
    std::map<int, int> m_devIdOfSim;
};

void tst_DeviceConfigDemo::initTestCase()
{
    const QByteArray config = DemoDevices(&m_demo);
    QVERIFY(!config.isEmpty());
    QVERIFY(m_sdk.Start(config));
    CSdkManager* manager = m_sdk.Manager();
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
    for (const QJsonValue& value : m_demo) {
        const QJsonObject sim = value.toObject();
        DEVICEINFO device;
        CopyFixedText(device.DevName, sim["name"].toString().toUtf8());
        CopyFixedText(device.Adress, sim["address"].toString("127.0.0.1").toUtf8());
        CopyFixedText(device.UserName, sim["user"].toString().toUtf8());
        CopyFixedText(device.PassWord, sim["password"].toString().toUtf8());
        const int simDevice = sim["id"].toInt();
        device.Port = m_sdk.DevicePort(simDevice);
        QSignalSpy added(m_rig->Window(), &FatherTabWidget::sig_AddDevice);
        QCOMPARE(m_rig->Window()->AddDevice(device), 0);
        QVERIFY(!added.isEmpty());
        m_devIdOfSim[simDevice] = static_cast<int>(added.at(0).at(0).toLongLong());
    }
    for (const auto& [sim, devId] : m_devIdOfSim)
        QTRY_VERIFY2_WITH_TIMEOUT(LoggedIn(devId), qPrintable(QString::number(sim)), kWait_ms);
}

void tst_DeviceConfigDemo::cleanupTestCase()
{
    m_rig.reset();
    CGuiCenter::SetPageFactory(TAB_DEVICECFG, {});
}

// As the operator clicks it in the page's tree (its items come as the logins are announced).
void tst_DeviceConfigDemo::Choose(int simDevice)
{
    const int devId = m_devIdOfSim.at(simDevice);
    QTRY_VERIFY_WITH_TIMEOUT((m_page->SelectDevice(devId),
                              m_page->Tree()->TreeWidget()->currentItem() != nullptr &&
                                  m_page->DeviceLine().contains(m_demo[simDevice - 1].toObject()["name"].toString())),
                             kWait_ms);
}

void tst_DeviceConfigDemo::eachDeviceReadAndWrittenOrRefused_data()
{
    QTest::addColumn<int>("simDevice");
    QTest::addColumn<bool>("served");
    QTest::addColumn<int>("channels");
    // The screen serves devices of login class 0 (DVR) and 5.
    QTest::newRow("Demo DVR") << 1 << true << 4;
    QTest::newRow("Demo NVR") << 2 << false << 0;
    QTest::newRow("Demo IPC") << 3 << false << 0;
    QTest::newRow("Demo HVR") << 4 << false << 0;
    QTest::newRow("Demo IPC 2") << 5 << false << 0;
    QTest::newRow("Demo DVR 2") << 6 << true << 4;
}

void tst_DeviceConfigDemo::eachDeviceReadAndWrittenOrRefused()
{
    QFETCH(int, simDevice);
    QFETCH(bool, served);
    QFETCH(int, channels);
    const QJsonObject sim = m_demo[simDevice - 1].toObject();
    const QString title = QStringLiteral("%1 (%2:%3)")
                              .arg(sim["name"].toString(), sim["address"].toString("127.0.0.1"))
                              .arg(m_sdk.DevicePort(simDevice));
    auto* tabs = Child<QTabWidget>(m_page, "configureTabs");
    tabs->setCurrentIndex(kSummaryTab);
    // Demo DVR first, its settings read; the next device is chosen with the settings in view.
    Choose(1);
    tabs->setCurrentIndex(kSettingsTab);
    QCOMPARE(Child<QLabel>(m_page, "settingsState")->text(), QString("Settings read"));
    for (const QJsonValue& value : m_demo)
        QCOMPARE(m_sdk.Control(QStringLiteral("configclear %1").arg(value.toObject()["id"].toInt())), QString("OK"));

    Choose(simDevice);
    auto* save = Child<QPushButton>(m_page, "btnSave");
    auto* state = Child<QLabel>(m_page, "settingsState");
    if (!served) {
        QCOMPARE(m_page->DeviceLine(), TranslateKey("Config.%1 cannot be configured here: its kind").arg(title));
        QVERIFY(!m_page->Host()->isEnabled());
        QCOMPARE(Child<QLabel>(m_page, "summaryText")->text(), QString("No device"));
        // Nothing was read, of this device or another, and nothing is said of a read.
        QCOMPARE(state->text(), QString());
        QCOMPARE(Child<QSpinBox>(m_page, "option1")->value(), 0);
        // A click on the greyed Save writes nothing, anywhere.
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(state->text() != QString("Settings saved"));
        for (const QJsonValue& value : m_demo) {
            const int other = value.toObject()["id"].toInt();
            QCOMPARE(ConfigLog(other), QString("OK"));
        }
        tabs->setCurrentIndex(kSummaryTab);
        return;
    }
    QCOMPARE(m_page->DeviceLine(), title);
    QVERIFY(m_page->Host()->isEnabled());
    QCOMPARE(state->text(), QString("Settings read"));
    QVERIFY(Child<QLabel>(m_page, "summaryText")->text().contains(QStringLiteral("Channels: %1").arg(channels)));
    QVERIFY(Child<QLabel>(m_page, "networkText")->text().contains(sim["address"].toString("127.0.0.1")));

    const int value = 100 * simDevice + 5;
    Child<QSpinBox>(m_page, "option1")->setValue(value);
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(state->text(), QString("Settings saved"));
    const QByteArray word(reinterpret_cast<const char*>(&value), sizeof(value));
    QCOMPARE(m_sdk.Control(QStringLiteral("item %1 %2 -1").arg(simDevice).arg(kOptionsItem)),
             QString("OK ") + QString::fromLatin1(word.toHex()) + QString(24, '0'));
    for (const QJsonValue& other : m_demo) {
        const int id = other.toObject()["id"].toInt();
        const QString log = ConfigLog(id);
        QVERIFY2(log.contains("set:") == (id == simDevice), qPrintable(QStringLiteral("%1: %2").arg(id).arg(log)));
        QVERIFY2(!log.contains("get:") || id == simDevice, qPrintable(QStringLiteral("%1: %2").arg(id).arg(log)));
    }
    // Read back from the device.
    Child<QSpinBox>(m_page, "option1")->setValue(0);
    Child<QPushButton>(m_page, "btnRefresh")->click();
    QCOMPARE(Child<QSpinBox>(m_page, "option1")->value(), value);
    tabs->setCurrentIndex(kSummaryTab);
}

} // namespace tst_deviceconfigdemo

using tst_deviceconfigdemo::tst_DeviceConfigDemo;
QTEST_MAIN(tst_DeviceConfigDemo)
#include "tst_deviceconfigdemo.moc"
