// The device page on the real store, hub, device-login module and main window, with devices of
// the simulator: logins and logouts from the row, a refused password, and deletions of one row,
// of checked rows and of a device the store has already forgotten.

#include "CDataCenter.h"
#include "CDevicesWidget.h"
#include "CInitLanguage.h"
#include "CLoginDeviceMdl.h"
#include "DeviceRef.h"
#include "DeviceTableRoles.h"
#include "FixedText.h"
#include "LoginSdkEnvironment.h"
#include "MainWindowRig.h"
#include "ModalAnswer.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <memory>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_devicepagesim {

namespace {

// Both devices accept the password good, so refusedPassword can use device 2 with another one. The
// ports are 0 here, and SimDevice() asks the running environment for the real port.
const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "name": "one", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 1},
    {"id": 2, "name": "two", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 1}
  ]
})";

// An upper bound only: the QTRY macros poll and go on as soon as the condition holds, so a passing
// run does not wait this long.
constexpr int kWait_ms = 20000;
// A marker under a role of its own, which only a rebuild of the row's items loses.
constexpr int kMarkRole = Qt::UserRole + 99;

QString Tr(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

} // namespace

// The cases share one store, window and page, and Qt Test runs the slots in the order declared.
// The login case needs an empty store, since it expects a total of exactly 1; the deletion cases
// compare with a row count taken after their own setup, because the simulator devices stay stored.
class tst_DevicePageSim : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void loginAndLogoutFromTheRow();
    void refusedPassword();
    void deleteOneRow();
    void deleteCheckedRows_data();
    void deleteCheckedRows();
    void deletionAfterTheStoreForgot();

private:
    // Port 0 stands for the port on which simulated device simDevice listens; another value is
    // used as given.
    DEVICEINFO SimDevice(int simDevice, const char* password, int port = 0) const;
    // Straight into the store, so nothing logs it in; its id.
    int Store(const char* name, int port);
    QTableWidget* Table() const { return m_page->findChild<QTableWidget*>("tableAll"); }
    QString Status(int devId) const;
    QPushButton* RowButton(int devId, const char* name) const;
    QString Counter(const char* name) const { return m_page->findChild<QLabel*>(name)->text(); }
    // Invoked by name, so the slot need not be accessible from here. Page and test live in one
    // thread, so the call is direct and the table is up to date on return.
    void Refresh() { QMetaObject::invokeMethod(m_page.get(), "updateLocalTableWidgetinfo"); }

    // Declared first and so destroyed last, because the login module built in initTestCase() works
    // with this object's manager.
    LoginSdkEnvironment m_sdk;
    std::unique_ptr<MainWindowRig> m_rig;
    std::unique_ptr<CDevicesWidget> m_page;
};

DEVICEINFO tst_DevicePageSim::SimDevice(int simDevice, const char* password, int port) const
{
    DEVICEINFO device;
    CopyFixedText(device.DevName, "sim");
    CopyFixedText(device.Adress, "127.0.0.1");
    CopyFixedText(device.UserName, "admin");
    CopyFixedText(device.PassWord, password);
    device.Port = port ? port : m_sdk.DevicePort(simDevice);
    return device;
}

// The address is the same for each stored device, so callers pass different ports to keep the
// records apart.
int tst_DevicePageSim::Store(const char* name, int port)
{
    DEVICEINFO device;
    CopyFixedText(device.DevName, name);
    CopyFixedText(device.Adress, "127.0.0.2");
    CopyFixedText(device.UserName, "admin");
    device.Port = port;
    return CDataCenter::GetInstance()->AddDevice(&device);
}

// Column 8 holds the status text. A device without a row gives an empty string, so a polling
// comparison keeps waiting instead of reading a missing item.
QString tst_DevicePageSim::Status(int devId) const
{
    const int row = m_page->FindLocalRow(devId);
    return row < 0 ? QString() : Table()->item(row, 8)->text();
}

// The buttons sit inside the cell widget of column 9. Tests look them up anew for each check,
// because a rebuilt row may have new widgets. The result is null without a row, and callers use it
// at once, so the row must exist.
QPushButton* tst_DevicePageSim::RowButton(int devId, const char* name) const
{
    const int row = m_page->FindLocalRow(devId);
    return row < 0 ? nullptr : Table()->cellWidget(row, 9)->findChild<QPushButton*>(name);
}

void tst_DevicePageSim::initTestCase()
{
    // The environment starts first, since the manager and the device ports are taken from it.
    QVERIFY(m_sdk.Start(kSimConfig));
    CSdkManager* manager = m_sdk.Manager();
    // The lambda captures the manager pointer by value, so it does not depend on this function's
    // locals when the rig creates the module.
    m_rig = std::make_unique<MainWindowRig>(
        MainWindowParts{}, MainWindowRig::Modules{{MODULE_LOGINDEVICE, [manager](CProcessBase* router) {
                                                       return new CLoginDeviceMdl(router, manager, nullptr);
                                                   }}});
    // Set before the page is created, so the rights already hold while its constructor runs.
    m_rig->Context()->m_nUserRights = 0xFFFF;
    m_page = std::make_unique<CDevicesWidget>();
    m_page->show();
}

void tst_DevicePageSim::cleanupTestCase()
{
    // The page goes before the rig, the reverse of creation, so the window and context still exist
    // while it is torn down.
    m_page.reset();
    m_rig.reset();
}

void tst_DevicePageSim::loginAndLogoutFromTheRow()
{
    QSignalSpy added(m_rig->Window(), &FatherTabWidget::sig_AddDevice);
    QCOMPARE(m_rig->Window()->AddDevice(SimDevice(1, "good")), 0);
    // AddDevice() returns 0 for success, not the id, so the id is read from the signal's first
    // argument. The spy therefore has to exist before the call, and the signal has to arrive
    // during it.
    const int devId = static_cast<int>(added.at(0).at(0).toLongLong());
    QVERIFY(m_page->FindLocalRow(devId) >= 0);
    QCOMPARE(Counter("numAllCDevices"), QStringLiteral("1"));

    // The automatic login brings it online.
    QTRY_COMPARE_WITH_TIMEOUT(Status(devId), Tr("Device.Online"), kWait_ms);
    QTRY_COMPARE_WITH_TIMEOUT(Counter("numOnlineCDevices"), QStringLiteral("1"), kWait_ms);
    QVERIFY(RowButton(devId, "btnLogin")->isChecked());
    QCOMPARE(RowButton(devId, "btnLogin")->toolTip(), Tr("Device.LogOut"));
    QVERIFY(RowButton(devId, "btnConfig")->isEnabled());

    // The click keeps the button's look until the logout is reported.
    RowButton(devId, "btnLogin")->click();
    QVERIFY(RowButton(devId, "btnLogin")->isChecked());
    QTRY_COMPARE_WITH_TIMEOUT(Status(devId), Tr("Device.Offline"), kWait_ms);
    QVERIFY(!RowButton(devId, "btnLogin")->isChecked());
    QVERIFY(!RowButton(devId, "btnConfig")->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(Counter("numOnlineCDevices"), QStringLiteral("0"), kWait_ms);

    // The same rule the other way round: the button stays unchecked after the click and turns
    // checked only once the login is reported.
    RowButton(devId, "btnLogin")->click();
    QVERIFY(!RowButton(devId, "btnLogin")->isChecked());
    QTRY_COMPARE_WITH_TIMEOUT(Status(devId), Tr("Device.Online"), kWait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(RowButton(devId, "btnLogin")->isChecked(), kWait_ms);
    QTRY_COMPARE_WITH_TIMEOUT(Counter("numOnlineCDevices"), QStringLiteral("1"), kWait_ms);
}

void tst_DevicePageSim::refusedPassword()
{
    QSignalSpy added(m_rig->Window(), &FatherTabWidget::sig_AddDevice);
    // Adding succeeds although the login will be refused; the refusal shows up later, as the
    // reason in the status text.
    QCOMPARE(m_rig->Window()->AddDevice(SimDevice(2, "wrong")), 0);
    const int devId = static_cast<int>(added.at(0).at(0).toLongLong());
    QTRY_COMPARE_WITH_TIMEOUT(Status(devId), Tr("Device.Offline(Wrong password)"), kWait_ms);
    QVERIFY(!RowButton(devId, "btnLogin")->isChecked());
    QVERIFY(!RowButton(devId, "btnConfig")->isEnabled());
}

void tst_DevicePageSim::deleteOneRow()
{
    // A file that can't be opened also counts as not holding the device. The test therefore first
    // waits for true, so that the later false really shows a removal.
    const auto savedFileHasDevice = [this] {
        QFile data(m_rig->Context()->m_strOrgPath + QStringLiteral("/data.xml"));
        return data.open(QIODevice::ReadOnly) && data.readAll().contains("single-delete");
    };
    const int devId = Store("single-delete", 40001);
    QVERIFY(devId > 0);
    // An added device is written within a second; its deletion some ticks later, shortened here.
    QTRY_VERIFY_WITH_TIMEOUT(savedFileHasDevice(), kWait_ms);
    XMLDeviceInfo& deviceFile = CDataCenter::GetInstance()->DeviceFile();
    deviceFile.SetTickPeriod(std::chrono::milliseconds(1));
    // A failed check returns from the function at once, so the guard, not a last line, puts the
    // default period back for the later cases.
    const auto restoreTick = qScopeGuard([&] { deviceFile.SetTickPeriod(XMLDeviceInfo::kDefaultTickPeriod); });
    Refresh();
    const int rows = Table()->rowCount();
    QSignalSpy logged(m_rig->Window(), &FatherTabWidget::sig_InsertOperateInfo);
    // Must exist before the click, which does not return until the question has been answered.
    MessageBoxAnswer answer;

    RowButton(devId, "btndelete")->click();
    QCOMPARE(answer.Count(), 1);
    QCOMPARE(answer.texts, QStringList{Tr("Device.Are you sure to delete the device?")});
    QCOMPARE(m_page->FindLocalRow(devId), -1);
    QCOMPARE(Table()->rowCount(), rows - 1);
    QCOMPARE(Counter("numAllCDevices"), QString::number(rows - 1));
    QVERIFY(!DeviceRef(CDataCenter::GetInstance()->GetDevice(devId)));
    QTRY_COMPARE_WITH_TIMEOUT(logged.count(), 1, kWait_ms);
    QCOMPARE(logged.at(0).at(1).toString(), Tr("Device.Del device,Ip:") + QStringLiteral("127.0.0.2"));
    QTRY_VERIFY_WITH_TIMEOUT(!savedFileHasDevice(), kWait_ms);
}

void tst_DevicePageSim::deleteCheckedRows_data()
{
    QTest::addColumn<int>("checked");
    QTest::addColumn<bool>("rebuilt");
    // The two rows stand on either side of a limit: up to 10 checked rows are taken out singly,
    // and 11 cause the table to be rebuilt once.
    QTest::newRow("10 one by one") << 10 << false;
    QTest::newRow("11 with one rebuild") << 11 << true;
}

void tst_DevicePageSim::deleteCheckedRows()
{
    QFETCH(int, checked);
    QFETCH(bool, rebuilt);
    // Static, so the ports run on across the data rows: the first uses 41000 to 41010, keeper
    // included, and the second starts at 41011.
    static int nextPort = 41000;
    QList<int> ids;
    for (int i = 0; i < checked; ++i)
        ids << Store("checked", nextPort++);
    const int keeper = Store("keeper", nextPort++);
    Refresh();
    const int rows = Table()->rowCount();
    // Set after Refresh(), as a rebuild would drop the marker. The keeper's row is not checked, so
    // only a rebuild of the table can lose it.
    Table()->item(m_page->FindLocalRow(keeper), 1)->setData(kMarkRole, 1);
    for (int devId : ids)
        Table()->item(m_page->FindLocalRow(devId), 0)->setCheckState(Qt::Checked);
    QSignalSpy deleted(m_rig->Window(), &FatherTabWidget::sig_DelDevice);
    MessageBoxAnswer answer;

    m_page->findChild<QPushButton*>("btnDelete")->click();
    QCOMPARE(answer.Count(), 1);
    // Each device is announced by its own signal, also when the table is rebuilt just once.
    QCOMPARE(deleted.count(), checked);
    QCOMPARE(Table()->rowCount(), rows - checked);
    for (int devId : ids)
        QCOMPARE(m_page->FindLocalRow(devId), -1);
    QCOMPARE(Counter("numAllCDevices"), QString::number(rows - checked));
    const int keeperRow = m_page->FindLocalRow(keeper);
    QVERIFY(keeperRow >= 0);
    // With 10 rows the marker is still valid and the left side is false; with 11 it is gone and
    // the left side is true.
    QCOMPARE(!Table()->item(keeperRow, 1)->data(kMarkRole).isValid(), rebuilt);

    // Nothing checked: no question, nothing deleted.
    m_page->findChild<QPushButton*>("btnDelete")->click();
    QCOMPARE(answer.Count(), 1);
    CDataCenter::GetInstance()->DeleteDevice(keeper);
    Refresh();
}

void tst_DevicePageSim::deletionAfterTheStoreForgot()
{
    const int devId = Store("forgotten", 42001);
    Refresh();
    const int rows = Table()->rowCount();
    QVERIFY(m_page->FindLocalRow(devId) >= 0);
    // A cloud account's device is deleted on a logic thread: the signal arrives queued, after
    // the store has let the record go.
    QMetaObject::invokeMethod(
        m_rig->Window(), [this, devId] { emit m_rig->Window()->sig_DelDevice(devId, 0); }, Qt::QueuedConnection);
    // This runs before the queued lambda, which has to wait for the event loop that QTRY_COMPARE
    // spins. The page thus gets an id the store no longer knows and must still drop the row and
    // lower the counter.
    CDataCenter::GetInstance()->DeleteDevice(devId);
    QTRY_COMPARE(m_page->FindLocalRow(devId), -1);
    QCOMPARE(Table()->rowCount(), rows - 1);
    QCOMPARE(Counter("numAllCDevices"), QString::number(rows - 1));
}

QTEST_MAIN(tst_DevicePageSim)
}  // namespace tst_devicepagesim

#include "tst_devicepagesim.moc"
