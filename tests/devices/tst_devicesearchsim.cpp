// The LAN search dialog on the real store, hub, configuration and device-login modules and main
// window, against the simulator's search responder with devices on their own loopback
// addresses: rows for the devices not yet stored, adding ticked rows, and the network change.

#include "CConfigureMdl.h"
#include "CHintDialog.h"
#include "CDataCenter.h"
#include "CDeviceLogindialog.h"
#include "CDeviceModifyDialog.h"
#include "CDeviceSearchDialog.h"
#include "CDevicesWidget.h"
#include "CInitLanguage.h"
#include "CLoginDeviceMdl.h"
#include "CPortTable.h"
#include "DeviceRef.h"
#include "FixedText.h"
#include "LoginSdkEnvironment.h"
#include "MainWindowRig.h"
#include "ModalAnswer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_devicesearchsim {

namespace {

// The tests depend on the last address octet being the device id. Port 0 means no fixed port is
// written here, so the tests ask the simulator for the real one. The class of 14 shows as an HVR,
// and the class of 15 is one the client does not have.
const QByteArray kSimConfig = R"({
  "control_port": 0,
  "lan_search": {"port": 0},
  "devices": [
    {"id": 11, "address": "127.0.0.11", "port": 0, "user": "u1", "password": "p1", "class": 2, "analog_channels": 1},
    {"id": 12, "address": "127.0.0.12", "port": 0, "user": "u1", "password": "p1", "class": 1, "analog_channels": 1},
    {"id": 13, "address": "127.0.0.13", "port": 0, "user": "u1", "password": "p1", "class": 0, "analog_channels": 1},
    {"id": 14, "address": "127.0.0.14", "port": 0, "user": "u1", "password": "p1", "class": 3, "analog_channels": 1},
    {"id": 15, "address": "127.0.0.15", "port": 0, "user": "u1", "password": "p1", "class": 9, "analog_channels": 1}
  ]
})";

// Upper limit for the polling checks. They return as soon as their condition holds, so a large
// value costs time only on failure.
constexpr int kWait_ms = 20000;
// Handed to the configuration module as its search wait. It has to stay well below kWait_ms, since
// Search() gives the dialog that long to become usable again.
constexpr int kSearchWait_ms = 1000;

QString Tr(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

} // namespace

// The simulator and the window rig live for the whole run, while the page and its dialog are made
// anew for each test. Qt Test runs the slots in the order declared here. Changes to the simulated
// devices outlive a test, so a test that moves one has to put it back.
class tst_DeviceSearchSim : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void pageKeepsOneDialog();
    void searchListsTheDevicesNotStored();
    void addTickedDevices();
    void networkChangeMovesTheDevice();
    void networkChangeOffLoopbackIsRefused();

private:
    // Stores the simulated device straight away, so nothing logs it in; its id.
    int Store(int simDevice);
    // Device 13 is at 127.0.0.13.
    QString Address(int simDevice) const { return QStringLiteral("127.0.0.%1").arg(simDevice); }
    QStringList RowAddresses() const;
    int RowOf(const QString& address) const;
    void Search();
    QStringList StoredAddresses() const;
    // The device's network record as the simulator keeps it, in lower-case hexadecimal.
    QString NetworkRecord(int simDevice) const
    {
        return m_sdk.Control(QStringLiteral("item %1 20 -1").arg(simDevice)).toLower();
    }

    // Declared before the rig and so destroyed after it, because the rig's modules work with this
    // environment's manager.
    LoginSdkEnvironment m_sdk;
    std::unique_ptr<MainWindowRig> m_rig;
    std::unique_ptr<CDevicesWidget> m_page;
    // Child of m_page, which owns it. Valid from init() until cleanup() drops the page.
    CDeviceSearchDialog* m_dialog = nullptr;
};

void tst_DeviceSearchSim::initTestCase()
{
    // On failure the macro returns from the function and prints the simulator's output, so no
    // module is built without a running simulator.
    QVERIFY2(m_sdk.Start(kSimConfig), qPrintable(m_sdk.Sim().Output()));
    CSdkManager* manager = m_sdk.Manager();
    // The two modules come from factories that get the router when they are called. The lambdas
    // copy the manager pointer, so they do not refer to this function's local variable.
    m_rig = std::make_unique<MainWindowRig>(
        MainWindowParts{},
        MainWindowRig::Modules{
            {MODULE_LOGINDEVICE,
             [manager](CProcessBase* router) { return new CLoginDeviceMdl(router, manager, nullptr); }},
            {MODULE_CONFIGURE, [manager](CProcessBase* router) {
                 return new CConfigureMdl(router, manager, CConfigureMdl::kSearchWorkers, kSearchWait_ms);
             }}});
    m_rig->Context()->m_nUserRights = 0xFFFF;
    // Factory 0 must have a name, as searchListsTheDevicesNotStored() expects its translated form
    // in column 2 of a found row.
    SDKFACINFO ny;
    ny.fac = 0;
    CopyFixedText(ny.Info, "Ny");
    CDataCenter::GetInstance()->SetSdkFactory(0, ny);
}

void tst_DeviceSearchSim::cleanupTestCase()
{
    // The page was built on top of the rig's window and context, so it goes first. After a normal
    // test cleanup() has already dropped it, and a second reset does nothing.
    m_page.reset();
    m_rig.reset();
}

// A new page for each test means a new dialog too, so no found rows, ticks or notices carry over.
void tst_DeviceSearchSim::init()
{
    m_page = std::make_unique<CDevicesWidget>();
    m_page->show();
    m_page->btnAutoSearch_click();
    m_dialog = m_page->findChild<CDeviceSearchDialog*>();
    QVERIFY(m_dialog);
    QVERIFY(m_dialog->isVisible());
}

void tst_DeviceSearchSim::cleanup()
{
    m_page.reset();
    CDataCenter* store = CDataCenter::GetInstance();
    // The ids are gathered before anything is deleted. GetNextDevice() takes no position, so the
    // store itself keeps the place of the walk, and deleting during it could upset that.
    QList<int> ids;
    for (DeviceRef device(store->GetFirstDevice()); device; device.reset(store->GetNextDevice()))
        ids << device->ID;
    for (int id : ids)
        m_rig->Window()->DelDevice(*DeviceRef(store->GetDevice(id)));
}

int tst_DeviceSearchSim::Store(int simDevice)
{
    DEVICEINFO device;
    CopyFixedText(device.DevName, "stored");
    CopyFixedText(device.Adress, Address(simDevice).toUtf8());
    // The configuration holds port 0, so the port in use has to come from the simulator.
    device.Port = m_sdk.DevicePort(simDevice);
    return CDataCenter::GetInstance()->AddDevice(&device);
}

QStringList tst_DeviceSearchSim::RowAddresses() const
{
    const auto* table = m_dialog->findChild<CPortTable*>("tableAuto");
    QStringList addresses;
    for (int row = 0; row < table->rowCount(); ++row)
        addresses << table->item(row, 1)->text();
    // Replies may arrive in any order, so the list is sorted before it is compared.
    addresses.sort();
    return addresses;
}

// Gives the first row whose address column matches, or -1. The table has no item for row -1, so a
// caller that reads cells through the result needs the address to be listed.
int tst_DeviceSearchSim::RowOf(const QString& address) const
{
    const auto* table = m_dialog->findChild<CPortTable*>("tableAuto");
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 1)->text() == address)
            return row;
    }
    return -1;
}

void tst_DeviceSearchSim::Search()
{
    m_dialog->findChild<QPushButton*>("btnSerch")->click();
    // The click must disable the dialog before it returns, and this is checked before the event
    // loop runs again. Without it, the wait below could pass at once on a dialog that never began
    // to search.
    QVERIFY(!m_dialog->isEnabled());
    // The wait runs the event loop, which lets the results reach the dialog. Being enabled again
    // marks the end of the search.
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog->isEnabled(), kWait_ms);
}

QStringList tst_DeviceSearchSim::StoredAddresses() const
{
    QStringList stored;
    CDataCenter* store = CDataCenter::GetInstance();
    for (DeviceRef device(store->GetFirstDevice()); device; device.reset(store->GetNextDevice()))
        stored << QString::fromUtf8(FixedText(device->Adress) + ' ' + FixedText(device->UserName) + '/' +
                                    FixedText(device->PassWord) + ' ' + QByteArray::number(device->OrgID));
    stored.sort();
    return stored;
}

void tst_DeviceSearchSim::pageKeepsOneDialog()
{
    // Cancel must hide the dialog and not destroy it, because m_dialog is used again below and the
    // next click has to bring back the same object.
    m_dialog->findChild<QPushButton*>("btnCancel")->click();
    QVERIFY(!m_dialog->isVisible());
    m_page->btnAutoSearch_click();
    QCOMPARE(m_page->findChildren<CDeviceSearchDialog*>().size(), 1);
    QVERIFY(m_dialog->isVisible());
    QVERIFY(m_dialog->isModal());
}

void tst_DeviceSearchSim::searchListsTheDevicesNotStored()
{
    // With 11 and 12 in the store, 13, 14 and 15 of the five are left to be listed.
    QVERIFY(Store(11) > 0);
    QVERIFY(Store(12) > 0);
    QCOMPARE(m_dialog->findChild<QComboBox*>("cmbDeviceModel")->currentData().toInt(), 0);
    Search();
    QCOMPARE(RowAddresses(), (QStringList{Address(13), Address(14), Address(15)}));
    QCOMPARE(m_dialog->findChild<QLabel*>("labnum")->text(), QStringLiteral("3"));

    const auto* table = m_dialog->findChild<CPortTable*>("tableAuto");
    // Row order depends on the replies, so the row is looked up by address.
    const int row = RowOf(Address(14));
    QCOMPARE(table->item(row, 2)->text(), Tr("Device.Ny"));
    QCOMPARE(table->item(row, 3)->text(), Tr("Device.HVR"));
    QCOMPARE(table->item(row, 5)->text(), QString::number(m_sdk.DevicePort(14)));
    QCOMPARE(table->item(row, 0)->checkState(), Qt::Unchecked);
    // A class the client lacks shows as a DVR.
    QCOMPARE(table->item(RowOf(Address(15)), 3)->text(), Tr("Device.DVR"));

    // A second search replaces the rows.
    Search();
    QCOMPARE(RowAddresses(), (QStringList{Address(13), Address(14), Address(15)}));
}

// Three rows are ticked but only 13 and 14 can be added, which tests that one refusal does not
// stop the others and that the refused row stays.
void tst_DeviceSearchSim::addTickedDevices()
{
    QVERIFY(Store(11) > 0);
    QVERIFY(Store(12) > 0);
    Search();
    ORGINFO group;
    CopyFixedText(group.OrgName, "Found");
    const int groupId = CDataCenter::GetInstance()->AddOrg(&group);
    QVERIFY(groupId > 0);

    // The header box ticks every row; one of them is stored meanwhile, so its add is refused.
    auto* table = m_dialog->findChild<CPortTable*>("tableAuto");
    table->slot_setAllChecked(true);
    // This has to come after the search, which would otherwise have left 15 out of the table.
    QVERIFY(Store(15) > 0);

    // Set up before the click that opens the dialog, since a modal dialog holds up the code after
    // that click. The group is picked by its id, not by its position in the box.
    ModalAnswer<CDeviceLogindialog> login([groupId](CDeviceLogindialog* dialog) {
        dialog->findChild<QLineEdit*>("lineUserName")->setText(QStringLiteral("u1"));
        dialog->findChild<QLineEdit*>("linePassword")->setText(QStringLiteral("p1"));
        auto* groups = dialog->findChild<QComboBox*>("cmbGroup");
        groups->setCurrentIndex(groups->findData(qint64(groupId)));
        dialog->findChild<QPushButton*>("btnOk")->click();
    });
    MessageBoxAnswer boxes;
    // The spy is connected before the click so that no entry is missed.
    QSignalSpy logged(m_rig->Window(), &FatherTabWidget::sig_InsertOperateInfo);
    m_dialog->findChild<QPushButton*>("btnOk")->click();
    QCOMPARE(boxes.texts, QStringList{Tr("Device.Are you sure to add these devices?")});
    QCOMPARE(login.Count(), 1);

    const QString added = QStringLiteral(" u1/p1 ") + QString::number(groupId);
    QCOMPARE(StoredAddresses(),
             (QStringList{Address(11) + QStringLiteral(" / 0"), Address(12) + QStringLiteral(" / 0"),
                          Address(13) + added, Address(14) + added, Address(15) + QStringLiteral(" / 0")}));
    // Added rows leave the table. The refused one stays ticked and the count label follows.
    QCOMPARE(RowAddresses(), QStringList{Address(15)});
    QCOMPARE(table->item(0, 0)->checkState(), Qt::Checked);
    QCOMPARE(m_dialog->findChild<QLabel*>("labnum")->text(), QStringLiteral("1"));
    // The success notice stays with the dialog, inside it.
    const QList<CHintDialog*> notices = m_dialog->findChildren<CHintDialog*>();
    QCOMPARE(notices.size(), 1);
    QVERIFY(notices.first()->isVisible());
    // One log entry for each added device, none for 15. Their order is not fixed, so the texts are
    // sorted before the comparison.
    QTRY_COMPARE_WITH_TIMEOUT(logged.count(), 2, kWait_ms);
    QStringList texts{logged.at(0).at(1).toString(), logged.at(1).at(1).toString()};
    texts.sort();
    QCOMPARE(texts,
             (QStringList{Tr("Device.Add device,Ip:") + Address(13), Tr("Device.Add device,Ip:") + Address(14)}));
    // The page was rebuilt with the new devices, which log in with the given credentials.
    QTRY_COMPARE_WITH_TIMEOUT(m_page->findChild<QLabel*>("numAllCDevices")->text(), QStringLiteral("5"), kWait_ms);
    QTRY_COMPARE_WITH_TIMEOUT(m_page->findChild<QLabel*>("numOnlineCDevices")->text(), QStringLiteral("2"), kWait_ms);

    // Nothing ticked: a message, and no login dialog.
    table->slot_setAllChecked(false);
    boxes.texts.clear();
    m_dialog->findChild<QPushButton*>("btnOk")->click();
    QCOMPARE(boxes.texts, QStringList{Tr("Device.Please tick at least one device!")});
    // The login answer is still in place, so a count that stays at 1 shows no second dialog
    // opened.
    QCOMPARE(login.Count(), 1);
}

void tst_DeviceSearchSim::networkChangeMovesTheDevice()
{
    Search();
    auto* table = m_dialog->findChild<CPortTable*>("tableAuto");
    const int row = RowOf(Address(13));
    QVERIFY(row >= 0);
    // The change works on the selected row, not on the ticked ones.
    table->selectRow(row);
    // Another receiver of the reply gets its own copy of the record beside the dialog's.
    QStringList seen;
    // The lambda refers to the local list, so the connection has to be cut before this function
    // returns. It notes the first and last octets, giving "127.21" for 127.0.0.21.
    connect(m_rig->Window(), &FatherTabWidget::sig_ChangeOverNetDevInfoResult, this,
            [&seen](int, LOGININFO, VG_CONFIG_NET_COMMON cfg) {
                seen << QStringLiteral("%1.%2").arg(cfg.byIpAddr[0]).arg(cfg.byIpAddr[3]);
            });
    MessageBoxAnswer boxes;
    {
        // The inner block ends this answer before the second one for the same dialog type is made
        // further down.
        ModalAnswer<CDeviceModifyDialog> change([](CDeviceModifyDialog* dialog) {
            dialog->findChild<QLineEdit*>("lineNewIP")->setText(QStringLiteral("127.0.0.21"));
            dialog->findChild<QPushButton*>("btnOk")->click();
        });
        m_dialog->findChild<QPushButton*>("btnModify")->click();
        QCOMPARE(change.Count(), 1);
    }
    // The row changes when the device's reply arrives, not on the click.
    QTRY_COMPARE_WITH_TIMEOUT(table->item(row, 1)->text(), QStringLiteral("127.0.0.21"), kWait_ms);
    QVERIFY(boxes.texts.isEmpty());
    // The success notice stays with the dialog.
    const QString changed = Tr("Device.The Net information of selected device has been changed successfully.");
    const QList<CHintDialog*> notices = m_dialog->findChildren<CHintDialog*>();
    QVERIFY(std::any_of(notices.cbegin(), notices.cend(), [&changed](const CHintDialog* notice) {
        const QList<QPushButton*> texts = notice->findChildren<QPushButton*>();
        return std::any_of(texts.cbegin(), texts.cend(), [&changed](const QPushButton* text) { return text->text() == changed; });
    }));
    QTRY_COMPARE_WITH_TIMEOUT(seen, QStringList{QStringLiteral("127.21")}, kWait_ms);
    disconnect(m_rig->Window(), &FatherTabWidget::sig_ChangeOverNetDevInfoResult, this, nullptr);
    // The device took the record, and the store's result follows it.
    QVERIFY(NetworkRecord(13).contains(QStringLiteral("7f000015")));
    SEARCHDEVINFO moved{};
    CopyFixedText(moved.szIp, "127.0.0.21");
    QCOMPARE(CDataCenter::GetInstance()->GetSearchResultByIp(&moved), 0);

    // A search finds it there.
    Search();
    QVERIFY(RowAddresses().contains(QStringLiteral("127.0.0.21")));
    QVERIFY(!RowAddresses().contains(Address(13)));

    // A reply for a row that now shows another address leaves that row alone.
    const int other = RowOf(Address(14));
    LOGININFO stale{};
    stale.nRow = other;
    CopyFixedText(stale.szIp, "127.0.0.99");
    VG_CONFIG_NET_COMMON record{};
    record.byIpAddr[0] = 127;
    record.byIpAddr[3] = 22;
    m_dialog->slot_ChangeOverNetDevInfoResult(0, stale, record);
    QCOMPARE(table->item(other, 1)->text(), Address(14));

    // Back where it was, for the other cases.
    table->selectRow(RowOf(QStringLiteral("127.0.0.21")));
    ModalAnswer<CDeviceModifyDialog> back([this](CDeviceModifyDialog* dialog) {
        dialog->findChild<QLineEdit*>("lineNewIP")->setText(Address(13));
        dialog->findChild<QPushButton*>("btnOk")->click();
    });
    m_dialog->findChild<QPushButton*>("btnModify")->click();
    QTRY_VERIFY_WITH_TIMEOUT(NetworkRecord(13).contains(QStringLiteral("7f00000d")), kWait_ms);
}

void tst_DeviceSearchSim::networkChangeOffLoopbackIsRefused()
{
    Search();
    auto* table = m_dialog->findChild<CPortTable*>("tableAuto");
    const int row = RowOf(Address(12));
    table->selectRow(row);
    ModalAnswer<CDeviceModifyDialog> change([](CDeviceModifyDialog* dialog) {
        dialog->findChild<QLineEdit*>("lineNewIP")->setText(QStringLiteral("192.168.1.30"));
        dialog->findChild<QPushButton*>("btnOk")->click();
    });
    MessageBoxAnswer boxes;
    m_dialog->findChild<QPushButton*>("btnModify")->click();
    // The refusal comes back later, so the message is waited for. Row and device must both still
    // hold 127.0.0.12.
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts, QStringList{Tr("Device.Change device net info error!")}, kWait_ms);
    QCOMPARE(table->item(row, 1)->text(), Address(12));
    QVERIFY(NetworkRecord(12).contains(QStringLiteral("7f00000c")));

    // No row selected: a message, and no change dialog.
    table->clearSelection();
    // Clearing the selection leaves the current cell in place, so that is removed as well.
    table->setCurrentCell(-1, -1);
    boxes.texts.clear();
    m_dialog->findChild<QPushButton*>("btnModify")->click();
    QCOMPARE(boxes.texts, QStringList{Tr("Device.Please select a device!")});
    QCOMPARE(change.Count(), 1);
}

QTEST_MAIN(tst_DeviceSearchSim)
}  // namespace tst_devicesearchsim

#include "tst_devicesearchsim.moc"
