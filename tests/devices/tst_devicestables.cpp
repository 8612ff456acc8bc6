// The device page's tables over a data file: which device goes to which table and row, the
// cloud tabs, the status column, the Config rule, the header check box, sorting and widths.

#include "CCheckBoxHeaderView.h"
#include "CDataCenter.h"
#include "CDeviceSearchDialog.h"
#include "CDevicesWidget.h"
#include "CInitLanguage.h"
#include "DeviceRef.h"
#include "DeviceRowStatus.h"
#include "DeviceTableRoles.h"
#include "MainWindowRig.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {

// Ids 7, 3 and 5 in the root, 11 and 12 in group 4, one Danale (9) and one Ali Cloud (16)
// device, and 20 in a group the file does not hold.
const QByteArray kDataFile = R"(<?xml version="1.0" encoding="utf-8"?>
<GlobalID ID="30"/>
<OrgInfo>
<Org ID="0" OrgID="0" OrgName="Root" OrgType="0">
<Org ID="4" OrgID="0" OrgName="Yard" OrgType="0"/>
</Org>
</OrgInfo>
<DeviceInfo>
<Device ID="7" bIp="0" MAC="aa:07" DevName="seven" Adress="10.0.0.20" Port="9007" UserName="admin" PassWord="" TotalChannel="1" DigitChannel="0" AlarmChannel="0" DevFac="0" DevType="1" OrgID="0"/>
<Device ID="3" bIp="0" MAC="aa:03" DevName="three" Adress="10.0.0.3" Port="9003" UserName="admin" PassWord="" TotalChannel="1" DigitChannel="0" AlarmChannel="0" DevFac="0" DevType="2" OrgID="0"/>
<Device ID="5" bIp="1" MAC="aa:05" DevName="" Adress="cam.example" Port="9005" UserName="admin" PassWord="" TotalChannel="1" DigitChannel="0" AlarmChannel="0" DevFac="3" DevType="4" OrgID="0"/>
<Device ID="11" bIp="0" MAC="aa:11" DevName="eleven" Adress="9.0.0.1" Port="9011" UserName="admin" PassWord="" TotalChannel="1" DigitChannel="0" AlarmChannel="0" DevFac="0" DevType="5" OrgID="4"/>
<Device ID="12" bIp="0" MAC="aa:12" DevName="twelve" Adress="10.0.0.100" Port="90" UserName="admin" PassWord="" TotalChannel="1" DigitChannel="0" AlarmChannel="0" DevFac="0" DevType="6" OrgID="4"/>
<Device ID="9" bIp="9" MAC="" DevName="dana" Adress="DANA0001" Port="0" UserName="" PassWord="" TotalChannel="1" DigitChannel="0" AlarmChannel="0" DevFac="0" DevType="2" OrgID="0"/>
<Device ID="16" bIp="16" MAC="" DevName="ali" Adress="ALI0001" Port="0" UserName="" PassWord="" TotalChannel="1" DigitChannel="0" AlarmChannel="0" DevFac="0" DevType="2" OrgID="0"/>
<Device ID="20" bIp="0" MAC="" DevName="lost" Adress="10.0.0.9" Port="9020" UserName="admin" PassWord="" TotalChannel="1" DigitChannel="0" AlarmChannel="0" DevFac="0" DevType="1" OrgID="77"/>
</DeviceInfo>
)";

QString Tr(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

// Reads one column from top to bottom. A cell without an item gives an empty string, so the list
// has one entry per row and its positions match the row numbers.
QStringList Column(const QTableWidget* table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return texts;
}

// The page keeps a pointer to a row's button in the data of one of the row's items, under the
// given role. The result is null when that role holds no push button. The item itself must exist.
QPushButton* Button(const QTableWidget* table, int row, int role, int column)
{
    return qobject_cast<QPushButton*>(table->item(row, column)->data(role).value<QObject*>());
}

} // namespace

// The store is filled once from the data file, and each test builds its own page over it. Tests
// change the stored records, the user rights and the cloud mask in place. init() and cleanup() put
// these back, so a test that changes another field has to be matched there.
class tst_DevicesTables : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void rowsByTableAndId();
    void cloudTabs_data();
    void cloudTabs();
    void statusTable_data();
    void statusTable();
    void statusShownInRow();
    void configButton_data();
    void configButton();
    void headerCheckState();
    void sorting_data();
    void sorting();
    void columnWidths_data();
    void columnWidths();
    void searchDialogButtonsKeepTheirLook();

private:
    // The page is made by the test and not by init(), because several tests first set rights, mask
    // or records that the page reads while it is built.
    std::unique_ptr<CDevicesWidget> Page();
    // The stored record, changed in place by the test.
    DeviceRef Stored(int devId) { return DeviceRef(CDataCenter::GetInstance()->GetDevice(devId)); }

    // Declared before the page, so the page is destroyed first if it is still there.
    std::unique_ptr<MainWindowRig> m_rig;
    std::unique_ptr<CDevicesWidget> m_page;
};

void tst_DevicesTables::initTestCase()
{
    // The dark skin, for the state pictures and the page's style sheet.
    m_rig = std::make_unique<MainWindowRig>(MainWindowParts{}, MainWindowRig::Modules{}, 1);
    // The rig has to exist by now, since its context supplies the directory from which the store
    // loads.
    QFile data(m_rig->Context()->m_strOrgPath + QStringLiteral("/data.xml"));
    QVERIFY(data.open(QIODevice::WriteOnly | QIODevice::Truncate));
    data.write(kDataFile);
    // Closing writes out what is still buffered, so the load below finds the whole file.
    data.close();
    // Drops a store that may already exist, so that the next GetInstance() starts with a new one
    // and LoadAll() fills it from the file just written.
    CDataCenter::ReleaseInstance();
    CDataCenter::GetInstance()->LoadAll();
    m_rig->Context()->m_nUserRights = 0xFFFF;
}

void tst_DevicesTables::cleanupTestCase()
{
    m_page.reset();
    m_rig.reset();
}

// Undoes what cloudTabs() and configButton() set in the shared context.
void tst_DevicesTables::init()
{
    m_rig->Context()->m_nP2PMask = 0;
    m_rig->Context()->m_nUserRights = 0xFFFF;
}

void tst_DevicesTables::cleanup()
{
    // The page goes before the records are reset, so none is showing them while they change.
    m_page.reset();
    // Device 20 is left out, as no test changes it.
    for (int devId : {3, 5, 7, 9, 11, 12, 16}) {
        if (DeviceRef device = Stored(devId)) {
            device->ConnState = 0;
            device->LoginHandle = 0;
            device->DevClass = 0;
            device->ServiceFlag = 0;
            // These are the values from the data file: 9 for device 9, 16 for device 16, 1 for
            // device 5 and 0 for the others. configButton() writes this field on device 3.
            device->bIp = devId == 9 ? 9 : devId == 16 ? 16 : devId == 5 ? 1 : 0;
        }
    }
}

// Returns a page that is built but not shown. Tests that depend on visibility, layout or mouse
// input have to show it themselves.
std::unique_ptr<CDevicesWidget> tst_DevicesTables::Page()
{
    return std::make_unique<CDevicesWidget>();
}

// The file lists 7 before 3 and 5, yet rows come out by group and then by id: 3, 5, 7 in Root,
// then 11, 12 in Yard. Device 20 belongs to group 77, which does not exist, and gets no row.
void tst_DevicesTables::rowsByTableAndId()
{
    m_page = Page();
    auto* all = m_page->findChild<QTableWidget*>("tableAll");
    auto* dana = m_page->findChild<QTableWidget*>("tableDana");
    auto* ali = m_page->findChild<QTableWidget*>("tableAli");
    QCOMPARE(Column(all, 0), QStringList({"1", "2", "3", "4", "5"}));
    // Device 5 has an empty name, so its address is shown instead.
    QCOMPARE(Column(all, 1), QStringList({"three", "cam.example", "seven", "eleven", "twelve"}));
    // The device id is kept in the name cell under this role, so a row can be matched to its
    // device whatever the cell shows.
    QCOMPARE(all->item(0, 1)->data(Qt::WhatsThisRole).toLongLong(), 3);
    QCOMPARE(all->item(2, 1)->data(Qt::WhatsThisRole).toLongLong(), 7);
    // By row, the stored types are 2, 4, 1, 5 and 6. Types 1 and 6 both show as a DVR.
    QCOMPARE(Column(all, 4),
             QStringList({Tr("Device.IPC"), Tr("Device.NVR"), Tr("Device.DVR"), Tr("Device.HVR"), Tr("Device.DVR")}));
    QCOMPARE(Column(all, 7), QStringList({"Root", "Root", "Root", "Yard", "Yard"}));
    // Factory 3 is not in SDKInfo.xml.
    QCOMPARE(all->item(1, 3)->text(), Tr("Device.Ny"));
    QCOMPARE(all->item(0, 0)->checkState(), Qt::Unchecked);
    QCOMPARE(Column(dana, 1), QStringList({"dana"}));
    QCOMPARE(Column(ali, 1), QStringList({"ali"}));
    QCOMPARE(dana->columnCount(), 10);
    // The Ali Cloud table has no column 9, which holds the row buttons in the other two. The
    // Danale row does have buttons, but none for configuration.
    QCOMPARE(ali->columnCount(), 9);
    QVERIFY(dana->cellWidget(0, 9));
    QVERIFY(!dana->cellWidget(0, 9)->findChild<QPushButton*>("btnConfig"));
    QCOMPARE(m_page->findChild<QLabel*>("numAllCDevices")->text(), QStringLiteral("5"));
    QCOMPARE(m_page->findChild<QLabel*>("numOnlineCDevices")->text(), QStringLiteral("0"));

    // Online states count in the device table only.
    for (int devId : {3, 9, 16})
        Stored(devId)->ConnState = 11;
    // State 12 counts as online like 11. Devices 3 and 7 make two, while 9 and 16 are in state 11
    // but sit in the cloud tables.
    Stored(7)->ConnState = 12;
    // Called by name through the meta-object. Page and test share a thread, so the slot has
    // finished when the call returns and the label can be read at once.
    QMetaObject::invokeMethod(m_page.get(), "updateLocalTableWidgetinfo");
    QCOMPARE(m_page->findChild<QLabel*>("numOnlineCDevices")->text(), QStringLiteral("2"));
    QCOMPARE(m_page->CountOnlineDevices(), 2);
}

// Bit 0x10 of the mask shows the Danale tab and 0x20 the Ali Cloud tab, so 0x30 shows both. The
// device tab is there in all four cases and comes first.
void tst_DevicesTables::cloudTabs_data()
{
    QTest::addColumn<int>("p2p");
    QTest::addColumn<QStringList>("tabs");
    QTest::newRow("none") << 0 << QStringList{Tr("Device.All Device")};
    QTest::newRow("Danale") << 0x10 << QStringList{Tr("Device.All Device"), Tr("Device.Danale")};
    QTest::newRow("Ali Cloud") << 0x20 << QStringList{Tr("Device.All Device"), Tr("Device.Ali Cloud")};
    QTest::newRow("both") << 0x30 << QStringList{Tr("Device.All Device"), Tr("Device.Danale"), Tr("Device.Ali Cloud")};
}

void tst_DevicesTables::cloudTabs()
{
    QFETCH(int, p2p);
    QFETCH(QStringList, tabs);
    // Set before the page is built, since this test relies on the constructor to choose the tabs.
    m_rig->Context()->m_nP2PMask = p2p;
    m_page = Page();
    auto* tabWidget = m_page->findChild<QTabWidget*>("widgetDevice");
    QStringList shown;
    for (int i = 0; i < tabWidget->count(); ++i)
        shown << tabWidget->tabText(i);
    QCOMPARE(shown, tabs);
    QCOMPARE(tabWidget->currentIndex(), 0);
    // Hidden tabs are still filled; cloud devices never reach the device table.
    QCOMPARE(m_page->findChild<QTableWidget*>("tableDana")->rowCount(), 1);
    // -1 means the id has no row in the device table.
    QCOMPARE(m_page->FindLocalRow(9), -1);
    QCOMPARE(m_page->FindLocalRow(16), -1);
}

// Each row gives table kind, connection state and login handle, then the expected text key and
// picture half. In these cases half 0 goes with the online texts and half 1 with the offline ones.
void tst_DevicesTables::statusTable_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("handle");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("half");
    // The kinds are passed as int to suit the int test column, and statusTable() casts them back.
    const int local = static_cast<int>(DeviceTableKind::Local);
    const int dana = static_cast<int>(DeviceTableKind::Danale);
    const int ali = static_cast<int>(DeviceTableKind::Ali);
    // The index is the connection state, 0 to 10. The keys are compared letter for letter with
    // what DeviceRowStatus() returns, so both have to change together.
    const char* const offline[] = {"Device.Offline",
                                   "Device.Offline(Network errors)",
                                   "Device.Offline(Can not find network host)",
                                   "Device.Offline(Wrong password)",
                                   "Device.Offine(The user does not exist)",
                                   "Device.Offine(Time Out)",
                                   "Device.Offine(In Used)",
                                   "Device.Offine(Locked)",
                                   "Device.Offine(In BlackList)",
                                   "Device.Offine(System busy)",
                                   "Device.Offine(Unknow Error)"};
    // Without a login handle, the device table and the Danale table give the same text for these
    // eleven states.
    for (int state = 0; state <= 10; ++state) {
        QTest::addRow("local %d", state) << local << state << 0 << offline[state] << 1;
        QTest::addRow("dana %d", state) << dana << state << 0 << offline[state] << 1;
    }
    // In the device table states 11 and 12 count as online even without a handle.
    QTest::newRow("local 11") << local << 11 << 0 << "Device.Online" << 0;
    QTest::newRow("local 12") << local << 12 << 0 << "Device.Online(Not logged in)" << 0;
    QTest::newRow("local 13") << local << 13 << 0 << "Device.Offline(Invalid channel count)" << 1;
    QTest::newRow("dana 13") << dana << 13 << 0 << "Device.Offline(Invalid channel count)" << 1;
    // States outside the known range, here 14 and -1, fall back to the plain offline text.
    QTest::newRow("local 14") << local << 14 << 0 << "Device.Offline" << 1;
    QTest::newRow("local -1") << local << -1 << 0 << "Device.Offline" << 1;
    // In the device table a login handle outweighs the state: 3 alone means a wrong password, but
    // with handle 5 the device is online.
    QTest::newRow("local 3 logged in") << local << 3 << 5 << "Device.Online" << 0;
    QTest::newRow("local 13 logged in") << local << 13 << 5 << "Device.Online" << 0;
    // A Danale device needs both a handle and state 11 to be online. With a handle, state 3 still
    // reports the wrong password, and state 11 without a handle is offline.
    QTest::newRow("dana 3 logged in") << dana << 3 << 5 << "Device.Offline(Wrong password)" << 1;
    QTest::newRow("dana 11 logged in") << dana << 11 << 5 << "Device.Online" << 0;
    QTest::newRow("dana 11") << dana << 11 << 0 << "Device.Offline" << 1;
    QTest::newRow("dana 12 logged in") << dana << 12 << 5 << "Device.Offline" << 1;
    // For Ali Cloud, neither state 11 nor 12 without a handle gives online, and neither does a
    // handle with state 14.
    QTest::newRow("ali 11") << ali << 11 << 0 << "Device.Offline" << 1;
    QTest::newRow("ali 12") << ali << 12 << 0 << "Device.Offline" << 1;
    QTest::newRow("ali 14 logged in") << ali << 14 << 5 << "Device.Offline" << 1;
}

void tst_DevicesTables::statusTable()
{
    QFETCH(int, table);
    QFETCH(int, state);
    QFETCH(int, handle);
    QFETCH(QString, key);
    QFETCH(int, half);
    // The rule is a plain function of these three values, so it is tested without a page.
    const RowStatus status = DeviceRowStatus(static_cast<DeviceTableKind>(table), state, handle);
    QCOMPARE(QString::fromLatin1(status.textKey), key);
    QCOMPARE(status.pictureHalf, half);
}

void tst_DevicesTables::statusShownInRow()
{
    m_page = Page();
    // The states change after the page was built, so the texts below can only come from the row
    // updates and not from the first fill.
    Stored(3)->ConnState = 2;
    Stored(9)->ConnState = 12;
    // The argument type is matched by name with the slot's signature. Passing an int here would
    // find no slot, and the row would stay as it was.
    QMetaObject::invokeMethod(m_page.get(), "slot_UpdateDevice", Q_ARG(long, 3));
    QMetaObject::invokeMethod(m_page.get(), "slot_UpdateDevice", Q_ARG(long, 9));
    auto* all = m_page->findChild<QTableWidget*>("tableAll");
    auto* dana = m_page->findChild<QTableWidget*>("tableDana");
    QCOMPARE(all->item(m_page->FindLocalRow(3), 8)->text(), Tr("Device.Offline(Can not find network host)"));
    // State 12 reads as online in the device table, but this Danale device has no handle and so
    // shows as offline.
    QCOMPARE(dana->item(0, 8)->text(), Tr("Device.Offline"));
    QVERIFY(!all->item(0, 8)->icon().isNull());
    QVERIFY(m_page->styleSheet().contains(QStringLiteral("btnConfig")));
}

// Enabled takes a login handle and a suitable class: 0 and 5 pass, 2 does not. With bIp 3 the
// service flag must be set too. Right 0x40 decides whether the button shows at all, and 0xFFBF is
// 0xFFFF without that one bit.
void tst_DevicesTables::configButton_data()
{
    QTest::addColumn<int>("handle");
    QTest::addColumn<int>("bIp");
    QTest::addColumn<int>("devClass");
    QTest::addColumn<int>("serviceFlag");
    QTest::addColumn<int>("rights");
    QTest::addColumn<QString>("expected");
    QTest::newRow("logged in") << 5 << 0 << 0 << 0 << 0x40 << "enabled";
    QTest::newRow("class 5") << 5 << 1 << 5 << 0 << 0x40 << "enabled";
    QTest::newRow("logged out") << 0 << 0 << 0 << 0 << 0x40 << "disabled";
    QTest::newRow("class 2") << 5 << 0 << 2 << 0 << 0x40 << "disabled";
    QTest::newRow("P2P V1 flag 0") << 5 << 3 << 0 << 0 << 0x40 << "disabled";
    QTest::newRow("P2P V1 flag 1") << 5 << 3 << 0 << 1 << 0x40 << "enabled";
    QTest::newRow("no right") << 5 << 0 << 0 << 0 << 0xFFBF << "hidden";
}

void tst_DevicesTables::configButton()
{
    QFETCH(int, handle);
    QFETCH(int, bIp);
    QFETCH(int, devClass);
    QFETCH(int, serviceFlag);
    QFETCH(int, rights);
    QFETCH(QString, expected);
    {
        // The block ends this reference to the record before the page is built from the store.
        DeviceRef device = Stored(3);
        device->LoginHandle = handle;
        device->bIp = bIp;
        device->DevClass = devClass;
        device->ServiceFlag = serviceFlag;
    }
    m_rig->Context()->m_nUserRights = rights;
    m_page = Page();
    // A child of a window that is not shown counts as invisible, so without this each case would
    // come out as hidden.
    m_page->show();
    auto* all = m_page->findChild<QTableWidget*>("tableAll");
    const int row = m_page->FindLocalRow(3);
    // The pointer to this button is kept in the status cell, column 8, although the button itself
    // sits in column 9. The login button's pointer is in column 0.
    QPushButton* config = Button(all, row, CONFIG_BUTTON_ROLE, 8);
    QVERIFY(config);
    QCOMPARE(config->objectName(), QStringLiteral("btnConfig"));
    // Visibility is asked first, because a hidden button still has an enabled state that would be
    // reported instead.
    const QString state = !config->isVisible() ? "hidden" : config->isEnabled() ? "enabled" : "disabled";
    QCOMPARE(state, expected);
    QPushButton* login = Button(all, row, LOGIN_BUTTON_ROLE, 0);
    QCOMPARE(login->isChecked(), handle != 0);
    QCOMPARE(login->toolTip(), handle != 0 ? Tr("Device.LogOut") : Tr("Device.Login"));
    // A user without the right sees three buttons in a row.
    const QList<QPushButton*> buttons = all->cellWidget(row, 9)->findChildren<QPushButton*>();
    // Counts the visible buttons only, as a hidden one remains a child of the cell's widget.
    const auto shown = std::count_if(buttons.cbegin(), buttons.cend(), [](QPushButton* b) { return b->isVisible(); });
    QCOMPARE(shown, expected == "hidden" ? 3 : 4);
}

// The header's box sums up the check boxes of column 0: checked when all are, unchecked when none
// is, partly checked in between. It has to follow changes made straight on the items, not just
// clicks on the header.
void tst_DevicesTables::headerCheckState()
{
    m_page = Page();
    auto* all = m_page->findChild<QTableWidget*>("tableAll");
    auto* header = qobject_cast<CCheckBoxHeaderView*>(all->horizontalHeader());
    QVERIFY(header);
    QCOMPARE(header->CheckState(), int(Qt::Unchecked));
    for (int row = 0; row < all->rowCount(); ++row)
        all->item(row, 0)->setCheckState(Qt::Checked);
    QCOMPARE(header->CheckState(), int(Qt::Checked));
    // Four of the five rows are still checked, which gives the state in between.
    all->item(1, 0)->setCheckState(Qt::Unchecked);
    QCOMPARE(header->CheckState(), int(Qt::PartiallyChecked));
    // Other columns leave the header alone.
    all->item(1, 3)->setText(QStringLiteral("changed"));
    QCOMPARE(header->CheckState(), int(Qt::PartiallyChecked));
    for (int row = 0; row < all->rowCount(); ++row)
        all->item(row, 0)->setCheckState(Qt::Unchecked);
    QCOMPARE(header->CheckState(), int(Qt::Unchecked));

    // The header's own box checks every row; a rebuild clears them again.
    emit header->sig_HeardCheck(true);
    for (int row = 0; row < all->rowCount(); ++row)
        QCOMPARE(all->item(row, 0)->checkState(), Qt::Checked);
    QCOMPARE(header->CheckState(), int(Qt::Checked));
    QMetaObject::invokeMethod(m_page.get(), "updateLocalTableWidgetinfo");
    QCOMPARE(all->item(0, 0)->checkState(), Qt::Unchecked);
    QCOMPARE(header->CheckState(), int(Qt::Unchecked));
}

// Each case names the column to click and the device names expected afterwards, from top to
// bottom.
void tst_DevicesTables::sorting_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("names");
    const QStringList unsorted{"three", "cam.example", "seven", "eleven", "twelve"};
    QTest::newRow("0 does not sort") << 0 << unsorted;
    QTest::newRow("9 does not sort") << 9 << unsorted;
    QTest::newRow("name") << 1 << QStringList{"cam.example", "eleven", "seven", "three", "twelve"};
    // By value: 9.0.0.1 < 10.0.0.3 < 10.0.0.20 < 10.0.0.100; a name sorts first.
    QTest::newRow("address") << 2 << QStringList{"cam.example", "eleven", "three", "seven", "twelve"};
    // Ports sort as text.
    QTest::newRow("port") << 5 << QStringList{"twelve", "three", "cam.example", "seven", "eleven"};
    // The addresses run aa:03, aa:05, aa:07, aa:11, aa:12, so the rows are already in order and
    // stay put.
    QTest::newRow("MAC") << 6 << QStringList{"three", "cam.example", "seven", "eleven", "twelve"};
    // Three rows share Root and two share Yard. Rows with equal text have to keep the order they
    // had.
    QTest::newRow("group") << 7 << QStringList{"three", "cam.example", "seven", "eleven", "twelve"};
}

void tst_DevicesTables::sorting()
{
    QFETCH(int, column);
    QFETCH(QStringList, names);
    m_page = Page();
    m_page->resize(1200, 600);
    m_page->show();
    // The sections have their final places only once the window is laid out, and the click
    // position is worked out from them.
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    auto* all = m_page->findChild<QTableWidget*>("tableAll");
    QHeaderView* header = all->horizontalHeader();
    // Aims 20 pixels to the right of the section's middle, at half the header's height. The
    // viewport position takes scrolling into account. The point has to stay inside the section, or
    // the click would reach its neighbour.
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2 + 20,
                        header->height() / 2);
    // Sent to the viewport, because that is the widget in a scroll area that receives the mouse.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(Column(all, 1), names);
    // Columns 1 to 8 sort and show the arrow. Column 0 with the check boxes and column 9 with the
    // buttons do not.
    QCOMPARE(header->isSortIndicatorShown(), column >= 1 && column <= 8);
}

void tst_DevicesTables::columnWidths_data()
{
    QTest::addColumn<int>("area");
    // Whether every share is wide enough for its texts, so each column is exactly its share.
    QTest::addColumn<bool>("sharesSuffice");
    QTest::newRow("2500") << 2500 << true;
    QTest::newRow("1000") << 1000 << false;
    QTest::newRow("999") << 999 << false;
}

// Each column takes its share of the tab area, but the status column takes at least what its
// longest text needs beside its picture, the other columns giving that up in proportion.
void tst_DevicesTables::columnWidths()
{
    QFETCH(int, area);
    QFETCH(bool, sharesSuffice);
    m_page = Page();
    m_page->resize(1100, 600);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    auto* tabArea = m_page->findChild<QWidget*>("tabwidget");
    // What the page needs around the tab area, measured once it is laid out. If that is 20 pixels,
    // an area of 2500 calls for a page 2520 wide.
    const int margins = m_page->width() - tabArea->width();
    m_page->resize(area + margins, 600);
    // The new size passes through the layout, so it is waited for. The shares below are worked out
    // from this exact width.
    QTRY_COMPARE(tabArea->width(), area);
    constexpr int kStatus = 8;
    // The Ali Cloud table has one column fewer, as it lacks the button column, and has its own
    // list of shares.
    const struct
    {
        QTableWidget* table;
        const double* fractions;
        int columns;
    } tables[] = {
        {m_page->findChild<QTableWidget*>("tableAll"), CDevicesWidget::kLocalColumnFractions, CDevicesWidget::kColumns},
        {m_page->findChild<QTableWidget*>("tableAli"), CDevicesWidget::kAliColumnFractions, CDevicesWidget::kColumns - 1},
    };
    // Finds the widest status text over states 0 to 12, with and without a login, in the table's
    // own font. The 16 pixels are added for the picture. Measuring it here keeps the test right
    // for other fonts and languages.
    int statusNeeds = 0;
    for (int state = 0; state <= 12; ++state) {
        for (int handle : {0, 1}) {
            const QString text = TranslateKey(QLatin1String(DeviceRowStatus(DeviceTableKind::Local, state, handle).textKey));
            statusNeeds = qMax(statusNeeds, tables[0].table->fontMetrics().horizontalAdvance(text) + 16);
        }
    }
    for (const auto& each : tables) {
        QVERIFY(each.table);
        int shares = 0;
        int total = 0;
        for (int column = 0; column < each.columns; ++column) {
            // The cast cuts off the fraction, so a share of 49.95 pixels becomes 49. Up to a pixel
            // is lost per column, which is why the totals may differ by the number of columns.
            const int share = static_cast<int>(area * each.fractions[column]);
            const int width = each.table->columnWidth(column);
            shares += share;
            total += width;
            // With enough room each column must match its share exactly. Otherwise all but the
            // status column must be narrower than their share without vanishing, as they give up
            // the space it takes.
            if (sharesSuffice)
                QCOMPARE(width, share);
            else if (column != kStatus)
                QVERIFY2(width < share && width > 0, qPrintable(QString::number(column)));
        }
        QVERIFY2(each.table->columnWidth(kStatus) > statusNeeds, qPrintable(each.table->objectName()));
        // The columns still fill the room their shares add up to, give or take the rounding.
        QVERIFY2(qAbs(total - shares) <= each.columns, qPrintable(QStringLiteral("%1 %2").arg(total).arg(shares)));
    }
}

QTEST_MAIN(tst_DevicesTables)
#include "tst_devicestables.moc"

// The page's pictures for its row buttons go by object name; the LAN search dialog, a child of
// the page, has a button of the same name that must keep its own icon and text, undrawn over.
void tst_DevicesTables::searchDialogButtonsKeepTheirLook()
{
    // The page carries the style sheet under test, and the dialog made as its child falls under
    // that sheet too. The page also owns the dialog, so the plain pointer needs no delete.
    m_page = Page();
    m_page->show();
    auto* dialog = new CDeviceSearchDialog(m_page.get());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto* button = dialog->findChild<QPushButton*>(QStringLiteral("btnModify"));
    QVERIFY(button);
    // Keeps the button's look under the page's sheet. The button then gets a sheet of its own that
    // turns off any image and takes precedence over the page's. Had the page drawn a picture on
    // it, the two grabs would differ.
    const QImage underPage = button->grab().toImage();
    button->setStyleSheet(QStringLiteral("QPushButton { image: none; }"));
    QCOMPARE(button->grab().toImage(), underPage);
}
