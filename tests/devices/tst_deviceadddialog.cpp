// The add and edit dialog on the real store and main window: its method lists, the checks in
// their order, the store's refusal of a duplicate, Save and Continue, edit mode and the
// operation-log text of each address kind.

#include "CDataCenter.h"
#include "CDeviceAddDialog.h"
#include "CHintDialog.h"
#include "CInitLanguage.h"
#include "DeviceDefaults.h"
#include "DeviceRef.h"
#include "FixedText.h"
#include "MainWindowRig.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_deviceadddialog {

namespace {

// Upper limit for waiting on a log signal, which arrives through the GUI queue. The wait ends as
// soon as the count matches, so a passing test does not spend this time.
constexpr int kWait_ms = 10000;
// Number of the second factory, giving the model list an entry besides factory 0. It has nothing
// to do with the method kind 5 that some cases pass to Fill.
constexpr int kOtherFactory = 5;

// Expected texts go through the translation lookup too, so the tests compare by key and do not
// depend on the wording of one language.
QString Tr(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

// Counts the hint dialogs among all top-level widgets, hidden ones included. Notices of earlier
// cases may still exist, so callers compare with a count taken beforehand and not with zero.
int NoticeCount()
{
    const QWidgetList tops = QApplication::topLevelWidgets();
    return static_cast<int>(
        std::count_if(tops.cbegin(), tops.cend(), [](QWidget* w) { return qobject_cast<CHintDialog*>(w) != nullptr; }));
}

QStringList Items(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

} // namespace

// Drives the dialog through its child widgets, found by object name, and observes the result in
// the store and in the main window's signals. One rig and one store serve all cases: devices added
// by one case are still there in the next, so a case that expects success needs an address and
// port not yet taken. The settings in the global context are put back by init before each case,
// and a case changes them before it opens its dialog, because the method list is built from them.
class tst_DeviceAddDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void methodLists_data();
    void methodLists();
    void modelChangeRefillsMethods();
    void checks_data();
    void checks();
    void duplicateRefused();
    void unsavedDeviceIsRefused();
    void messageGoesWithItsField_data();
    void messageGoesWithItsField();
    void saveAndContinue();
    void editMode();
    void logTexts_data();
    void logTexts();
    void danaleDeviceGoesToTheCloud();

private:
    // Without a device the dialog opens for adding; with a record it opens for editing that
    // record.
    std::unique_ptr<CDeviceAddDialog> Dialog(DEVICEINFO* device = nullptr);
    void Fill(CDeviceAddDialog& dialog, const QString& name, int kind, const QString& address, const QString& port,
              const QString& user);
    // The visible hint's object name and text; empty when none shows.
    static QPair<QString, QString> VisibleHint(const CDeviceAddDialog& dialog);

    std::unique_ptr<MainWindowRig> m_rig;
    // Ids of the groups made in initTestCase, zero until then. A and B stand directly under the
    // root, A1 under A.
    int m_groupA = 0;
    int m_groupA1 = 0;
    int m_groupB = 0;
};

void tst_DeviceAddDialog::initTestCase()
{
    m_rig = std::make_unique<MainWindowRig>();
    CDataCenter* store = CDataCenter::GetInstance();
    SDKFACINFO ny;
    // Factories 0 and 5 become the entries "Ny" and "Other" of the model list, at index 0 and 1.
    // The cases select them by these positions.
    ny.fac = 0;
    CopyFixedText(ny.Info, "Ny");
    store->SetSdkFactory(0, ny);
    SDKFACINFO other;
    other.fac = kOtherFactory;
    CopyFixedText(other.Info, "Other");
    store->SetSdkFactory(kOtherFactory, other);
    ORGINFO a;
    CopyFixedText(a.OrgName, "A");
    m_groupA = store->AddOrg(&a);
    ORGINFO b;
    CopyFixedText(b.OrgName, "B");
    m_groupB = store->AddOrg(&b);
    ORGINFO a1;
    // On the way in, OrgID names the parent. A1 is added last but belongs to A, so the depth-first
    // group list must show it before B.
    a1.OrgID = m_groupA;
    CopyFixedText(a1.OrgName, "A1");
    m_groupA1 = store->AddOrg(&a1);
    // Later cases compare stored devices with these ids, so a group that was not created has to
    // stop the run here.
    QVERIFY(m_groupA > 0 && m_groupB > 0 && m_groupA1 > 0);
}

void tst_DeviceAddDialog::cleanupTestCase()
{
    m_rig.reset();
}

// Runs before each test function and each data row. It takes back whatever the previous case
// switched on: method bits, cloud flags, the Danale login and the automatic defaults.
void tst_DeviceAddDialog::init()
{
    CGlobalContext* context = m_rig->Context();
    context->m_nP2PMask = 0;
    context->m_bDisableltcloud = false;
    context->m_bDisablezqcloud = false;
    context->m_bCloudLogin = 0;
    // Needed after saveAndContinue, which turns AutoFill on with a port, user and password. Left
    // in place, they would prefill the dialogs of later cases.
    SetDeviceDefaults(*context, false, QString(), QString(), QString());
    // Log entries of the earlier cases may still wait in the GUI queue; they must not reach this
    // case's spies.
    QVERIFY(m_rig->WaitDispatched());
}

// The dialog is initialised before it is shown. Showing it matters to every check of a child:
// isVisible is false for a widget whose window is hidden, so hints could not be told apart.
std::unique_ptr<CDeviceAddDialog> tst_DeviceAddDialog::Dialog(DEVICEINFO* device)
{
    auto dialog = std::make_unique<CDeviceAddDialog>();
    dialog->InitDevice(0, device);
    dialog->resize(468, 387);
    dialog->show();
    return dialog;
}

// Puts one entry into the form, leaving model, type, group and password as they are. The method is
// chosen by the kind stored with the list item, because its position changes with the mask.
void tst_DeviceAddDialog::Fill(CDeviceAddDialog& dialog, const QString& name, int kind, const QString& address,
                               const QString& port, const QString& user)
{
    auto* method = dialog.findChild<QComboBox*>("cmbMethod");
    method->setCurrentIndex(method->findData(kind));
    // Catches a kind that the list does not offer. For kind 5 without its mask bit, findData gives
    // -1, the current data then converts to 0, and the comparison with 5 fails.
    QCOMPARE(method->currentData().toInt(), kind);
    dialog.findChild<QLineEdit*>("lineDeviceName")->setText(name);
    dialog.findChild<QLineEdit*>("lineIPDomain")->setText(address);
    dialog.findChild<QLineEdit*>("linePort")->setText(port);
    dialog.findChild<QLineEdit*>("lineUserName")->setText(user);
}

// Looks through the four hint labels in a fixed order and returns the first visible one. A closed
// dialog yields the empty pair as well, which is what accepted input leads to.
QPair<QString, QString> tst_DeviceAddDialog::VisibleHint(const CDeviceAddDialog& dialog)
{
    for (const char* name : {"labHintDName", "labHintIPName", "labHintPort", "labHintUName"}) {
        auto* hint = dialog.findChild<QLabel*>(name);
        if (hint->isVisible())
            return {QLatin1String(name), hint->text()};
    }
    return {};
}

// Each row sets the switches and names the complete method list expected. IP and Domain are
// present in all rows; the rest depends on the mask, the two disable flags and the cloud login.
void tst_DeviceAddDialog::methodLists_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("disableLt");
    QTest::addColumn<bool>("disableZq");
    QTest::addColumn<bool>("cloudLogin");
    QTest::addColumn<QStringList>("methods");
    const QStringList base{Tr("Device.IP"), Tr("Device.Domain")};
    QTest::newRow("no bits") << 0 << false << false << false << base;
    // Mask 3 sets the bits 1 and 2, which stand for P2P_V1 and P2P_V3. Disabling zq removes V3 and
    // leaves V1; disabling lt, in the next row, does the reverse.
    QTest::newRow("3, zq disabled") << 3 << false << true << false << base + QStringList{Tr("Device.P2P_V1")};
    QTest::newRow("3, lt disabled") << 3 << true << false << false << base + QStringList{Tr("Device.P2P_V3")};
    QTest::newRow("all bits") << 0xF << false << false << false
                              << base + QStringList{Tr("Device.P2P_V1"), Tr("Device.P2P_V3"), Tr("Device.P2P_V4"),
                                                    Tr("Device.P2P_V5")};
    // This method comes from the login alone: the mask is 0 here.
    QTest::newRow("Danale login") << 0 << false << false << true << base + QStringList{Tr("Device.P2P_V6")};
}

void tst_DeviceAddDialog::methodLists()
{
    QFETCH(int, mask);
    QFETCH(bool, disableLt);
    QFETCH(bool, disableZq);
    QFETCH(bool, cloudLogin);
    QFETCH(QStringList, methods);
    // The context must be set before the dialog is made, since the list is filled while it is
    // being initialised.
    CGlobalContext* context = m_rig->Context();
    context->m_nP2PMask = mask;
    context->m_bDisableltcloud = disableLt;
    context->m_bDisablezqcloud = disableZq;
    context->m_bCloudLogin = cloudLogin ? 1 : 0;
    const auto dialog = Dialog();
    QCOMPARE(Items(dialog->findChild<QComboBox*>("cmbMethod")), methods);
    QCOMPARE(dialog->findChild<QComboBox*>("cmbMethod")->currentIndex(), 0);
    QCOMPARE(Items(dialog->findChild<QComboBox*>("cmbModel")), (QStringList{"Ny", "Other"}));
    QCOMPARE(Items(dialog->findChild<QComboBox*>("cmbType")),
             (QStringList{Tr("Device.DVR"), Tr("Device.IPC"), Tr("Device.NVR")}));
    // The organisation tree, depth first from the root.
    QCOMPARE(Items(dialog->findChild<QComboBox*>("cmbGroup")), (QStringList{"Root", "A", "A1", "B"}));
    // Signs of add mode: the button reads Add and the second button, Save and Continue, is shown.
    // editMode checks the opposite.
    QCOMPARE(dialog->findChild<QPushButton*>("btnadd")->text(), Tr("Device.Add"));
    QVERIFY(dialog->findChild<QPushButton*>("btnSaveContinue")->isVisible());
    QCOMPARE(VisibleHint(*dialog), (QPair<QString, QString>{}));
}

void tst_DeviceAddDialog::modelChangeRefillsMethods()
{
    // Mask 2 adds one cloud method, so it sits at index 2 behind IP and Domain.
    m_rig->Context()->m_nP2PMask = 2;
    const auto dialog = Dialog();
    auto* model = dialog->findChild<QComboBox*>("cmbModel");
    auto* method = dialog->findChild<QComboBox*>("cmbMethod");
    // A cloud method needs no port: the port field disappears and the address label asks for a
    // cloud ID.
    method->setCurrentIndex(2);
    QVERIFY(!dialog->findChild<QLineEdit*>("linePort")->isVisible());
    QCOMPARE(dialog->findChild<QLabel*>("labIPDomain")->text(), Tr("Device.Cloud ID:"));

    // Another model brings its own third method. The refill puts the selection back to the first
    // entry, and the port field and label must follow although nobody touched the method list.
    model->setCurrentIndex(1);
    QCOMPARE(Items(method), (QStringList{Tr("Device.IP"), Tr("Device.Domain"), Tr("Could")}));
    QCOMPARE(method->currentIndex(), 0);
    QVERIFY(dialog->findChild<QLineEdit*>("linePort")->isVisible());
    QCOMPARE(dialog->findChild<QLabel*>("labIPDomain")->text(), Tr("Device.IP/Domain Name:"));
    // Going back replaces the entries once more; had they been appended, the list would now be
    // longer than three.
    model->setCurrentIndex(0);
    QCOMPARE(Items(method), (QStringList{Tr("Device.IP"), Tr("Device.Domain"), Tr("Device.P2P_V3")}));
    QCOMPARE(method->currentIndex(), 0);
}

// Each row gives the input and the one hint expected, or an empty hint when the device must be
// accepted. Rows with several faults fix the order of the checks for empty fields: name, address,
// user, then port.
void tst_DeviceAddDialog::checks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("message");
    const QString nameEmpty = Tr("Device.Place input a Device Name.");
    const QString addressEmpty = Tr("Device.IP/Domain Name or Cloud ID can not be to empty!");
    const QString userEmpty = Tr("Device.Place input a User Name.");
    const QString addressWrong = Tr("Device.DomainName or Ip address error");
    const QString portWrong = Tr("Device.Device port can not be to empty!");
    const QString tooLong = Tr("Device.The entry is too long!");
    // The limit counts UTF-8 bytes, not characters. This character takes three, so 21 of them make
    // 63 bytes and pass, while the 22 used further down make 66 and fail.
    const QString cjk21(21, QChar(0x4E2D));
    // 251 letters and the four of ".com" give 255 bytes, the longest domain accepted. The next
    // constant is one byte longer.
    const QString host255 = QString(251, 'h') + ".com";
    const QString host256 = QString(252, 'h') + ".com";
    // Each accepted row adds a device of its own address and port.
    QTest::newRow("all empty") << "" << 0 << ""
                               << ""
                               << ""
                               << "labHintDName" << nameEmpty;
    // Blanks count as nothing, so this row gets the message for an empty name, not one about its
    // content.
    QTest::newRow("name of blanks") << "   " << 0 << "10.1.0.1"
                                    << "80"
                                    << "admin"
                                    << "labHintDName" << nameEmpty;
    QTest::newRow("address of blanks") << "n" << 0 << "  "
                                       << "80"
                                       << "admin"
                                       << "labHintIPName" << addressEmpty;
    QTest::newRow("user of blanks") << "n" << 0 << "10.1.0.1"
                                    << "80"
                                    << "  "
                                    << "labHintUName" << userEmpty;
    QTest::newRow("name before address") << "" << 0 << ""
                                         << ""
                                         << "admin"
                                         << "labHintDName" << nameEmpty;
    QTest::newRow("address before user") << "n" << 0 << ""
                                         << ""
                                         << ""
                                         << "labHintIPName" << addressEmpty;
    // Port and user are both empty here, and the user is reported: the port is checked after it.
    QTest::newRow("user before port") << "n" << 0 << "10.1.0.1"
                                      << ""
                                      << ""
                                      << "labHintUName" << userEmpty;
    QTest::newRow("21 CJK characters") << cjk21 << 0 << "10.1.0.2"
                                       << "80"
                                       << "admin"
                                       << ""
                                       << "";
    // Shares its address with the next row. Both are refused and store nothing, so they cannot
    // collide as duplicates.
    QTest::newRow("22 CJK characters") << cjk21 + QChar(0x4E2D) << 0 << "10.1.0.3"
                                       << "80"
                                       << "admin"
                                       << "labHintDName" << tooLong;
    QTest::newRow("user of 64 bytes") << "n" << 0 << "10.1.0.3"
                                      << "80" << QString(64, 'u') << "labHintUName" << tooLong;
    QTest::newRow("domain of 255 bytes") << "n" << 1 << host255 << "80"
                                         << "admin"
                                         << ""
                                         << "";
    QTest::newRow("domain of 256 bytes") << "n" << 1 << host256 << "80"
                                         << "admin"
                                         << "labHintIPName" << addressWrong;
    QTest::newRow("IP that is no address") << "n" << 0 << "10.1.0"
                                           << "80"
                                           << "admin"
                                           << "labHintIPName" << addressWrong;
    // Four parts, but the last exceeds 255. The row before fails for having three parts.
    QTest::newRow("IP part over 255") << "n" << 0 << "10.1.0.256"
                                      << "80"
                                      << "admin"
                                      << "labHintIPName" << addressWrong;
    QTest::newRow("port empty") << "n" << 0 << "10.1.0.4"
                                << ""
                                << "admin"
                                << "labHintPort" << portWrong;
    // Ports run from 1 to 65535. The rows on either side of both ends, 0 and 1, 65535 and 65536,
    // hold the limits, and text that is no number is refused with the same message.
    QTest::newRow("port 0") << "n" << 0 << "10.1.0.4"
                            << "0"
                            << "admin"
                            << "labHintPort" << portWrong;
    QTest::newRow("port 1") << "n" << 0 << "10.1.0.5"
                            << "1"
                            << "admin"
                            << ""
                            << "";
    QTest::newRow("port 65535") << "n" << 1 << "host.example"
                                << "65535"
                                << "admin"
                                << ""
                                << "";
    QTest::newRow("port 65536") << "n" << 0 << "10.1.0.6"
                                << "65536"
                                << "admin"
                                << "labHintPort" << portWrong;
    QTest::newRow("port abc") << "n" << 0 << "10.1.0.6"
                              << "abc"
                              << "admin"
                              << "labHintPort" << portWrong;
    // A cloud device is accepted without a port; checks then expects 0 in the record, the number
    // an empty text converts to.
    QTest::newRow("cloud id, no port") << "n" << 5 << "CLOUD-0001"
                                       << ""
                                       << "admin"
                                       << ""
                                       << "";
    // A cloud ID that is too long is told so, whereas a domain of the same 256 bytes is reported
    // as a wrong address.
    QTest::newRow("cloud id of 256 bytes") << "n" << 5 << QString(256, 'c') << ""
                                           << "admin"
                                           << "labHintIPName" << tooLong;
}

void tst_DeviceAddDialog::checks()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(QString, user);
    QFETCH(QString, hint);
    QFETCH(QString, message);
    // Offers kind 5, which the two cloud ID rows select. The other rows use IP or Domain, which
    // are always listed.
    m_rig->Context()->m_nP2PMask = 2;
    const auto dialog = Dialog();
    Fill(*dialog, name, kind, address, port, user);
    // The spy records from its creation on, so it must exist before the click.
    QSignalSpy added(m_rig->Window(), &FatherTabWidget::sig_AddDevice);

    dialog->findChild<QPushButton*>("btnadd")->click();
    // An accepted row has closed the dialog by now, so no hint is visible and the empty pair of
    // the row matches.
    QCOMPARE(VisibleHint(*dialog), (QPair<QString, QString>{hint, message}));
    QCOMPARE(added.count(), hint.isEmpty() ? 1 : 0);
    // Refused input keeps the dialog open, so that the user can correct it.
    QCOMPARE(dialog->isVisible(), !hint.isEmpty());
    if (added.count() == 1) {
        // The signal's first argument is the id of the new device, which leads to the stored
        // record.
        const DeviceRef stored(CDataCenter::GetInstance()->GetDevice(static_cast<int>(added.at(0).at(0).toLongLong())));
        QVERIFY(stored);
        // The name is stored with outer blanks removed and inner runs of blanks reduced to one.
        QCOMPARE(QString::fromUtf8(FixedText(stored->DevName)), name.simplified());
        QCOMPARE(QString::fromUtf8(FixedText(stored->Adress)), address);
        QCOMPARE(stored->bIp, kind);
        QCOMPARE(stored->Port, port.toInt());
    }
}

// Enters the same device twice, with a new dialog each time. The first attempt must succeed,
// blanks around the address included; the second must be refused by the store and leave the dialog
// open with its entries.
void tst_DeviceAddDialog::duplicateRefused()
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto dialog = Dialog();
        Fill(*dialog, QStringLiteral("dup"), 0, QStringLiteral(" 10.2.0.1 "), QStringLiteral("9000"),
             QStringLiteral("admin"));
        QSignalSpy added(m_rig->Window(), &FatherTabWidget::sig_AddDevice);
        dialog->findChild<QPushButton*>("btnadd")->click();
        if (attempt == 0) {
            QCOMPARE(added.count(), 1);
            continue;
        }
        QCOMPARE(added.count(), 0);
        QCOMPARE(VisibleHint(*dialog),
                 (QPair<QString, QString>{"labHintIPName",
                                          Tr("Device.The device name or the devIp or the devmac has already exist!")}));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QLineEdit*>("lineDeviceName")->text(), QStringLiteral("dup"));
    }
}

void tst_DeviceAddDialog::unsavedDeviceIsRefused()
{
    // A folder in data.xml's place: the file cannot be written, as on a full disk.
    const QString dataFile = m_rig->Tree().OrgFolder() + QStringLiteral("/data.xml");
    // The file has to go first, because a folder cannot be created under a name that is taken.
    QVERIFY(QFile::remove(dataFile));
    QVERIFY(QDir().mkdir(dataFile));
    const int noticesBefore = NoticeCount();
    const auto dialog = Dialog();
    Fill(*dialog, QStringLiteral("full"), 0, QStringLiteral("10.2.0.77"), QStringLiteral("9000"),
         QStringLiteral("admin"));
    QSignalSpy added(m_rig->Window(), &FatherTabWidget::sig_AddDevice);
    dialog->findChild<QPushButton*>("btnadd")->click();

    // A failed write must leave no trace: no signal to the window, no success notice, and further
    // down no device in the store under this address.
    QCOMPARE(added.count(), 0);
    QCOMPARE(NoticeCount(), noticesBefore);
    QCOMPARE(VisibleHint(*dialog),
             (QPair<QString, QString>{"labHintDName", Tr("Device.The device could not be written to the file!")}));
    QVERIFY(dialog->isVisible());
    QVERIFY(!CDataCenter::GetInstance()->GetDeviceIdByAddress(QStringLiteral("10.2.0.77")));
    // Puts the disk back in order for the cases that follow. Saving again writes data.xml anew,
    // and the result 0 confirms that it worked.
    QVERIFY(QDir().rmdir(dataFile));
    QCOMPARE(CDataCenter::GetInstance()->SaveDeviceFile(), 0);
}

// Each row provokes one hint, then types into the field named in "edited". "stays" tells whether
// the hint must survive that key press.
void tst_DeviceAddDialog::messageGoesWithItsField_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<bool>("stays");
    // 10.3.0.1:9000 is taken before each case.
    QTest::newRow("name typed") << "" << "10.3.0.2" << "9000" << "labHintDName" << "lineDeviceName" << false;
    QTest::newRow("other field typed") << "" << "10.3.0.2" << "9000" << "labHintDName" << "lineIPDomain" << true;
    QTest::newRow("bad address typed") << "cam" << "10.3.0" << "9000" << "labHintIPName" << "lineIPDomain" << false;
    QTest::newRow("bad port typed") << "cam" << "10.3.0.2" << "0" << "labHintPort" << "linePort" << false;
    // A taken address is a clash of address and port together, so editing either of them clears
    // the message. Changing the name cannot resolve it, and the hint remains.
    QTest::newRow("taken address changed") << "cam" << "10.3.0.1" << "9000" << "labHintIPName" << "lineIPDomain" << false;
    QTest::newRow("taken address, port changed") << "cam" << "10.3.0.1" << "9000" << "labHintIPName" << "linePort" << false;
    QTest::newRow("taken address, name changed") << "cam" << "10.3.0.1" << "9000" << "labHintIPName" << "lineDeviceName"
                                                << true;
}

// A message stands beside the field at fault and goes once the user edits that field.
void tst_DeviceAddDialog::messageGoesWithItsField()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(QString, hint);
    QFETCH(QString, edited);
    QFETCH(bool, stays);
    {
        const auto first = Dialog();
        Fill(*first, QStringLiteral("taken"), 0, QStringLiteral("10.3.0.1"), QStringLiteral("9000"), "admin");
        first->findChild<QPushButton*>("btnadd")->click();
    }
    const auto dialog = Dialog();
    Fill(*dialog, name, 0, address, port, QStringLiteral("admin"));
    dialog->findChild<QPushButton*>("btnadd")->click();
    QCOMPARE(VisibleHint(*dialog).first, hint);
    auto* field = dialog->findChild<QLineEdit*>(edited);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_1);
    QCOMPARE(VisibleHint(*dialog).first, stays ? hint : QString());
}

// Checks what Save and Continue keeps and what it resets. The typed values differ from the
// configured defaults, port 8000 against 9000, so the two can be told apart afterwards.
void tst_DeviceAddDialog::saveAndContinue()
{
    SetDeviceDefaults(*m_rig->Context(), true, QStringLiteral("9000"), QStringLiteral("admin"), QStringLiteral("secret"));
    const auto dialog = Dialog();
    QCOMPARE(dialog->findChild<QLineEdit*>("linePort")->text(), QStringLiteral("9000"));
    auto* model = dialog->findChild<QComboBox*>("cmbModel");
    auto* method = dialog->findChild<QComboBox*>("cmbMethod");
    auto* type = dialog->findChild<QComboBox*>("cmbType");
    auto* group = dialog->findChild<QComboBox*>("cmbGroup");
    // The model comes first: changing it refills the method list and would throw away a method
    // chosen earlier.
    model->setCurrentIndex(1);
    method->setCurrentIndex(1);
    type->setCurrentIndex(2);
    // Index 3 is B in the list Root, A, A1, B.
    group->setCurrentIndex(3);
    Fill(*dialog, QStringLiteral("continued"), 1, QStringLiteral("next.example"), QStringLiteral("8000"),
         QStringLiteral("operator"));
    // Taken before the click, so that the one notice expected can be counted against those already
    // there.
    const int notices = NoticeCount();
    QSignalSpy added(m_rig->Window(), &FatherTabWidget::sig_AddDevice);

    dialog->findChild<QPushButton*>("btnSaveContinue")->click();
    QCOMPARE(added.count(), 1);
    {
        const DeviceRef stored(CDataCenter::GetInstance()->GetDevice(static_cast<int>(added.at(0).at(0).toLongLong())));
        QCOMPARE(stored->DevFac, kOtherFactory);
        // The stored type is not the list position: NVR stands at index 2 and is stored as 4.
        QCOMPARE(stored->DevType, 4);
        QCOMPARE(stored->OrgID, m_groupB);
        QCOMPARE(QByteArray(stored->UserName), QByteArray("operator"));
    }
    QVERIFY(dialog->isVisible());
    QCOMPARE(NoticeCount(), notices + 1);
    // The notice stays with the dialog left open for the next device.
    QCOMPARE(dialog->findChildren<CHintDialog*>().size(), 1);
    // Name and address are emptied and the group returns to the root. Port, user and password fall
    // back to the defaults, not to what was typed. Model, method and type stay as chosen for the
    // next device.
    QCOMPARE(dialog->findChild<QLineEdit*>("lineDeviceName")->text(), QString());
    QCOMPARE(dialog->findChild<QLineEdit*>("lineIPDomain")->text(), QString());
    QCOMPARE(group->currentIndex(), 0);
    QCOMPARE(dialog->findChild<QLineEdit*>("linePort")->text(), QStringLiteral("9000"));
    QCOMPARE(dialog->findChild<QLineEdit*>("lineUserName")->text(), QStringLiteral("admin"));
    QCOMPARE(dialog->findChild<QLineEdit*>("linePassword")->text(), QStringLiteral("secret"));
    QCOMPARE(model->currentIndex(), 1);
    QCOMPARE(method->currentIndex(), 1);
    QCOMPARE(type->currentIndex(), 2);
}

// Opens a stored device for editing, checks what is shown and what is locked, saves, and finally
// tries to save a device that no longer exists.
void tst_DeviceAddDialog::editMode()
{
    DEVICEINFO device;
    // The empty name is deliberate: the dialog must then show the address in its place.
    CopyFixedText(device.DevName, "");
    CopyFixedText(device.Adress, "edit.example");
    CopyFixedText(device.UserName, "admin");
    CopyFixedText(device.PassWord, "old");
    device.Port = 7000;
    device.bIp = 1;
    device.DevFac = kOtherFactory;
    device.DevType = 4;
    device.OrgID = m_groupA1;
    const int devId = CDataCenter::GetInstance()->AddDevice(&device);
    QVERIFY(devId > 0);
    // The same record is given to the dialog and examined after saving, so the comparisons below
    // see the changes made in the store.
    const DeviceRef record(CDataCenter::GetInstance()->GetDevice(devId));
    const auto dialog = Dialog(record.get());

    QVERIFY(!dialog->findChild<QPushButton*>("btnSaveContinue")->isVisible());
    QCOMPARE(dialog->findChild<QPushButton*>("btnadd")->text(), Tr("Device.Save"));
    // An empty name shows the address.
    QCOMPARE(dialog->findChild<QLineEdit*>("lineDeviceName")->text(), QStringLiteral("edit.example"));
    QCOMPARE(dialog->findChild<QComboBox*>("cmbModel")->currentText(), QStringLiteral("Other"));
    QCOMPARE(dialog->findChild<QComboBox*>("cmbMethod")->currentText(), Tr("Device.Domain"));
    QCOMPARE(dialog->findChild<QComboBox*>("cmbType")->currentText(), Tr("Device.NVR"));
    QCOMPARE(dialog->findChild<QComboBox*>("cmbGroup")->currentText(), QStringLiteral("A1"));
    QCOMPARE(dialog->findChild<QLineEdit*>("linePort")->text(), QStringLiteral("7000"));
    // What identifies the device or places it in the tree cannot be edited. Name, user and
    // password remain open.
    for (const char* locked : {"cmbMethod", "cmbModel", "cmbGroup", "lineIPDomain", "linePort", "cmbType"})
        QVERIFY2(!dialog->findChild<QWidget*>(locked)->isEnabled(), locked);
    for (const char* open : {"lineDeviceName", "lineUserName", "linePassword"})
        QVERIFY2(dialog->findChild<QWidget*>(open)->isEnabled(), open);

    // Blanks at the ends and the double blank in the middle are dropped on saving, which leaves
    // "renamed cam".
    dialog->findChild<QLineEdit*>("lineDeviceName")->setText(QStringLiteral(" renamed  cam "));
    // An emptied password is a real change: the record must end up without one and not keep "old".
    dialog->findChild<QLineEdit*>("linePassword")->clear();
    QSignalSpy updated(m_rig->Window(), &FatherTabWidget::sig_UpdateDevice);
    QSignalSpy logged(m_rig->Window(), &FatherTabWidget::sig_InsertOperateInfo);
    dialog->findChild<QPushButton*>("btnadd")->click();
    // The update signal has arrived when click returns. The log entry takes the way through the
    // GUI queue and is waited for further down.
    QCOMPARE(updated.count(), 1);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(QByteArray(record->DevName), QByteArray("renamed cam"));
    QCOMPARE(QByteArray(record->PassWord), QByteArray());
    // The locked values must come through the save unaltered.
    QCOMPARE(record->bIp, 1);
    QCOMPARE(record->DevFac, kOtherFactory);
    QCOMPARE(record->DevType, 4);
    QCOMPARE(record->OrgID, m_groupA1);
    QTRY_COMPARE_WITH_TIMEOUT(logged.count(), 1, kWait_ms);
    QCOMPARE(logged.at(0).at(1).toString(), Tr("Device.Edit device,Ip:") + QStringLiteral("edit.example"));

    // A device deleted meanwhile: the save does nothing and the dialog stays.
    const auto again = Dialog(record.get());
    // The dialog is already open when its device disappears, so the save itself has to notice.
    CDataCenter::GetInstance()->DeleteDevice(devId);
    again->findChild<QPushButton*>("btnadd")->click();
    QVERIFY(again->isVisible());
    // Still the one signal of the first save.
    QCOMPARE(updated.count(), 1);
}

// IP and domain share one log prefix, and the four P2P kinds share another that speaks of a cloud
// ID.
void tst_DeviceAddDialog::logTexts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("prefix");
    // An earlier case has stored this address with port 9000. logTexts uses port 80, so the device
    // is no duplicate.
    QTest::newRow("IP") << 0 << "10.3.0.1" << Tr("Device.Add device,Ip:");
    QTest::newRow("domain") << 1 << "log.example" << Tr("Device.Add device,Ip:");
    QTest::newRow("P2P V1") << 3 << "P2P-V1-01" << Tr("Device.Add device,CloudID:");
    QTest::newRow("P2P V3") << 5 << "P2P-V3-01" << Tr("Device.Add device,CloudID:");
    QTest::newRow("P2P V4") << 7 << "P2P-V4-01" << Tr("Device.Add device,CloudID:");
    QTest::newRow("P2P V5") << 8 << "P2P-V5-01" << Tr("Device.Add device,CloudID:");
}

void tst_DeviceAddDialog::logTexts()
{
    QFETCH(int, kind);
    QFETCH(QString, address);
    QFETCH(QString, prefix);
    // All four bits are set, so that kinds 3, 5, 7 and 8 are in the method list for Fill to
    // select.
    m_rig->Context()->m_nP2PMask = 0xF;
    const auto dialog = Dialog();
    Fill(*dialog, QStringLiteral("logged"), kind, address, QStringLiteral("80"), QStringLiteral("admin"));
    QSignalSpy logged(m_rig->Window(), &FatherTabWidget::sig_InsertOperateInfo);
    dialog->findChild<QPushButton*>("btnadd")->click();
    // Exactly one entry is expected. init has emptied the queue beforehand, so an entry of an
    // earlier case cannot be counted here.
    QTRY_COMPARE_WITH_TIMEOUT(logged.count(), 1, kWait_ms);
    QCOMPARE(logged.at(0).at(1).toString(), prefix + address);
}

// A device of kind 9 does not enter the local store. The dialog closes as after a success, yet
// there is no signal for a new device, no log entry, and the address is unknown to the store.
void tst_DeviceAddDialog::danaleDeviceGoesToTheCloud()
{
    // The login makes the list offer kind 9; without it Fill would fail.
    m_rig->Context()->m_bCloudLogin = 1;
    const auto dialog = Dialog();
    Fill(*dialog, QStringLiteral("cloud cam"), 9, QStringLiteral("DANA-42"), QString(), QStringLiteral("admin"));
    QSignalSpy added(m_rig->Window(), &FatherTabWidget::sig_AddDevice);
    QSignalSpy logged(m_rig->Window(), &FatherTabWidget::sig_InsertOperateInfo);
    dialog->findChild<QPushButton*>("btnadd")->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(added.count(), 0);
    // Lets queued entries arrive first. Without this wait, a count of 0 could merely mean that the
    // entry was still on its way.
    QVERIFY(m_rig->WaitDispatched());
    QCOMPARE(logged.count(), 0);
    QCOMPARE(CDataCenter::GetInstance()->GetDeviceIdByAddress(QStringLiteral("DANA-42")), 0);
}

// The dialog and the main window are widgets, so this needs the full application object.
QTEST_MAIN(tst_DeviceAddDialog)
}  // namespace tst_deviceadddialog

#include "tst_deviceadddialog.moc"
