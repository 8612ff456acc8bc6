// The LAN search dialog over search results put straight into the store, and its login and
// network-change dialogs: one row per address, the busy state's ends, the add limit, the header
// box, the login entries and the checks of the network settings.

#include "CCheckBoxHeaderView.h"
#include "CDataCenter.h"
#include "CDeviceLogindialog.h"
#include "CDeviceModifyDialog.h"
#include "CDeviceSearchDialog.h"
#include "CInitLanguage.h"
#include "CPortTable.h"
#include "CWaitingDialog.h"
#include "ConfigureMessages.h"
#include "NotifyMessages.h"
#include "DeviceDefaults.h"
#include "DeviceRef.h"
#include "FixedText.h"
#include "MainWindowRig.h"
#include "ModalAnswer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <array>
#include <cstring>
#include <memory>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_devicesearchdialogs {

namespace {

constexpr int kWait_ms = 10000;
// The second SDK number that initTestCase() registers beside 0. The number 9 used in
// oneRowPerAddress() is not registered.
constexpr int kOtherFactory = 5;

QString Tr(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

// Zero-initialised, so the network settings are all zero until a test fills them. The name repeats
// the address, and the MAC ends in the SDK number, so results of one SDK share a MAC unless a test
// sets another.
SEARCHDEVINFO Result(const QByteArray& ip, int fac, int type = 2, int port = 8000)
{
    SEARCHDEVINFO result{};
    CopyFixedText(result.szIp, ip);
    CopyFixedText(result.szDevName, ip);
    CopyFixedText(result.szMac, "00:00:00:00:00:" + QByteArray::number(fac));
    result.nPort = port;
    result.nDevType = type;
    result.nDevFac = fac;
    return result;
}

// The label of the hint that shows, with its text; empty when none shows.
QString VisibleHint(const QWidget* dialog)
{
    // Returns the first match, so comparing with one expected hint does not prove that no second
    // one shows.
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        // isVisibleTo() tells whether the label would show if the dialog did. Plain isVisible()
        // would be false for a dialog that is closed or not yet shown, and modifyChecks() asks in
        // both states.
        if (label->objectName().startsWith(QLatin1String("labHint")) && label->isVisibleTo(dialog))
            return label->objectName() + QLatin1Char(' ') + label->text();
    }
    return QString();
}

} // namespace

// The rig with its message log, the SDK names and the group live through all cases, while each
// case gets a new dialog, an empty result list and no stored devices. Checks on the log must
// therefore allow for entries of earlier cases.
class tst_DeviceSearchDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void oneRowPerAddress();
    void announcementOfNoSearchEndsAtOnce();
    void spinnerShowsOnlyWhileSearching();
    void refreshRunsBesideTheDialog();
    void missingCompletionEndsAtTheTimeOut();
    void headerBoxFollowsTheTicks();
    void atMost499RowsAreAdded();
    void lists();
    void loginDialog_data();
    void loginDialog();
    void loginDialogCancel();
    void parseIp_data();
    void parseIp();
    void modifyChecks_data();
    void modifyChecks();
    void modifyAccepted();

private:
    CPortTable* Table() const { return m_dialog->findChild<CPortTable*>("tableAuto"); }
    QStringList Rows() const;

    // Declared before the dialog, so on destruction the dialog goes first and the rig outlives it.
    std::unique_ptr<MainWindowRig> m_rig;
    std::unique_ptr<CDeviceSearchDialog> m_dialog;
    // The id of the group made in initTestCase(); loginDialog() expects it back from the second
    // entry of the group box.
    int m_group = 0;
};

void tst_DeviceSearchDialogs::initTestCase()
{
    m_rig = std::make_unique<MainWindowRig>();
    CDataCenter* store = CDataCenter::GetInstance();
    // SDK 0 has a plain name, which the result rows show as it is. The other SDK's name is a
    // translation key, and lists() expects its translation in the model box.
    SDKFACINFO ny;
    ny.fac = 0;
    CopyFixedText(ny.Info, "Ny");
    store->SetSdkFactory(0, ny);
    SDKFACINFO other;
    other.fac = kOtherFactory;
    CopyFixedText(other.Info, "Device.IPC");
    store->SetSdkFactory(kOtherFactory, other);
    ORGINFO group;
    CopyFixedText(group.OrgName, "Shop");
    m_group = store->AddOrg(&group);
    QVERIFY(m_group > 0);
}

void tst_DeviceSearchDialogs::cleanupTestCase()
{
    m_rig.reset();
}

void tst_DeviceSearchDialogs::init()
{
    // Clears the automatic fill-in that the login and modify cases switch on, as the context is
    // shared by all cases.
    SetDeviceDefaults(*m_rig->Context(), false, QString(), QString(), QString());
    // The store is a single instance, so results left by one case would otherwise turn up as rows
    // in the next.
    CDataCenter::GetInstance()->ClearSearchResults();
    m_dialog = std::make_unique<CDeviceSearchDialog>(nullptr);
}

void tst_DeviceSearchDialogs::cleanup()
{
    m_dialog.reset();
    CDataCenter* store = CDataCenter::GetInstance();
    // The ids are gathered first and deleted afterwards, so no record disappears while the store
    // is being walked with GetFirstDevice() and GetNextDevice().
    QList<int> ids;
    for (DeviceRef device(store->GetFirstDevice()); device; device.reset(store->GetNextDevice()))
        ids << device->ID;
    for (int id : ids)
        store->DeleteDevice(id);
}

QStringList tst_DeviceSearchDialogs::Rows() const
{
    QStringList rows;
    for (int row = 0; row < Table()->rowCount(); ++row) {
        QStringList cells;
        for (int column = 1; column < Table()->columnCount(); ++column)
            cells << Table()->item(row, column)->text();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

void tst_DeviceSearchDialogs::oneRowPerAddress()
{
    CDataCenter* store = CDataCenter::GetInstance();
    // Five results give three rows. The address ending in 31 comes twice and the first result
    // wins, so its row shows type 4 as NVR and not the later type 2. The one ending in 33 is
    // dropped because it is already stored.
    store->AddSearchResults(Result("127.0.0.31", 0, 4));
    store->AddSearchResults(Result("127.0.0.32", 0, 7));
    store->AddSearchResults(Result("127.0.0.31", kOtherFactory, 2));
    store->AddSearchResults(Result("127.0.0.33", kOtherFactory, 5));
    // SDK 9 has no registered name, and its row is still listed, with the name of SDK 0.
    store->AddSearchResults(Result("127.0.0.34", 9, 3));
    // A stored device at the same address and port is not listed.
    DEVICEINFO device;
    CopyFixedText(device.Adress, "127.0.0.33");
    // 8000 is the default port of Result(), so both address and port agree with the search result.
    device.Port = 8000;
    QVERIFY(store->AddDevice(&device) > 0);

    // An SDK number of -1 marks the announcement, here of three searches. Each later call reports
    // one SDK as finished, and the dialog then takes that SDK's results from the store.
    m_dialog->slot_searchResult(0, 3, -1);
    m_dialog->slot_searchResult(0, 0, 0);
    m_dialog->slot_searchResult(0, 0, kOtherFactory);
    m_dialog->slot_searchResult(0, 0, 9);
    QCOMPARE(Rows(), (QStringList{"127.0.0.31|Ny|NVR|00:00:00:00:00:0|8000", "127.0.0.32|Ny|DVR|00:00:00:00:00:0|8000",
                                  "127.0.0.34|Ny|Pelmar8|00:00:00:00:00:9|8000"}));
    QCOMPARE(m_dialog->findChild<QLabel*>("labnum")->text(), QStringLiteral("3"));
    // A failed SDK adds no rows.
    store->AddSearchResults(Result("127.0.0.35", 0));
    // The first argument of -1 reports failure. The result ending in 35 is already in the store,
    // yet the table keeps its three rows.
    m_dialog->slot_searchResult(-1, 0, 0);
    QCOMPARE(Table()->rowCount(), 3);
}

void tst_DeviceSearchDialogs::announcementOfNoSearchEndsAtOnce()
{
    m_dialog->findChild<QPushButton*>("btnSerch")->click();
    QVERIFY(!m_dialog->isEnabled());
    // With zero searches announced no completion will follow, so the announcement itself has to
    // end the busy state.
    m_dialog->slot_searchResult(0, 0, -1);
    QVERIFY(m_dialog->isEnabled());
}

// Refresh hands the search to its worker and the dialog goes on answering while a slow search
// runs; the rows come when the search reports, through the main window's pump.
void tst_DeviceSearchDialogs::refreshRunsBesideTheDialog()
{
    CDataCenter* store = CDataCenter::GetInstance();
    // A leftover of an earlier search, there only to show further down that the refresh clears it.
    store->AddSearchResults(Result("192.168.1.9", 0));
    // Lists the SDK numbers of all search requests the module has logged so far. The message id is
    // checked first, because only such an envelope may be read as a CfgSearchDeviceMsg.
    const auto searchesAsked = [this] {
        QList<int> models;
        for (const Received& entry : m_rig->ConfigureModule()->log.Entries()) {
            if (entry.envelope.nMsgId == MSG_CFG_SEARCH_DEVICE)
                models << ReadMsg<CfgSearchDeviceMsg>(entry.envelope).sdkFactory;
        }
        return models;
    };
    // An SDK no other case searches, so the request is told from the earlier cases' ones.
    auto* models = m_dialog->findChild<QComboBox*>("cmbDeviceModel");
    models->setCurrentIndex(models->findData(kOtherFactory));
    QVERIFY(!searchesAsked().contains(kOtherFactory));

    m_dialog->findChild<QPushButton*>("btnRefresh")->click();
    // Unlike Search, Refresh leaves the dialog enabled.
    QVERIFY(m_dialog->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(searchesAsked().contains(kOtherFactory), kWait_ms);
    // The request can reach the log before the worker has ended, so both are waited for before the
    // store is looked at.
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->IsRefreshRunning(), kWait_ms);
    // The last search's results went before the logic was asked.
    SEARCHDEVINFO left{};
    QCOMPARE(store->GetFirstSearchResult(&left, 0), -1);

    // The search is slow: announced, and meanwhile the dialog takes the operator's input.
    Inner_Msg_t announce = MainWindowRig::Notify(MSG_NOTIFY_SEARCH_RESULT);
    WriteMsg(SearchResultMsg{1, -1}, announce);
    m_rig->Push(announce);
    // Makes sure the announcement has been handled before the input is tried; otherwise the checks
    // could run before the dialog knew of the search.
    QVERIFY(m_rig->WaitDispatched());
    auto* network = m_dialog->findChild<QComboBox*>("cmbNetWork");
    m_dialog->FillNetworkCards({"192.168.3.4"});
    // Index 0 is the entry for all cards, so the only address given stands at index 1.
    network->setCurrentIndex(1);
    QCOMPARE(network->currentText(), QStringLiteral("192.168.3.4"));
    QVERIFY(Rows().isEmpty());

    // Its one SDK reports.
    store->AddSearchResults(Result("192.168.1.20", kOtherFactory));
    Inner_Msg_t done = MainWindowRig::Notify(MSG_NOTIFY_SEARCH_RESULT);
    WriteMsg(SearchResultMsg{0, kOtherFactory}, done);
    m_rig->Push(done);
    QTRY_COMPARE_WITH_TIMEOUT(Rows().size(), 1, kWait_ms);
    QVERIFY(Rows().constFirst().contains(QStringLiteral("192.168.1.20")));
}

// The spinner's box stays out of the table but while a search started with Search runs.
void tst_DeviceSearchDialogs::spinnerShowsOnlyWhileSearching()
{
    // A child of a hidden window always reports isVisible() as false, so without showing the
    // dialog the checks on the spinner would mean nothing.
    m_dialog->show();
    const auto* spinner = m_dialog->findChild<CWaitingDialog*>("waitingDialog");
    QVERIFY(spinner);
    QVERIFY(!spinner->isVisible());
    m_dialog->findChild<QPushButton*>("btnRefresh")->click();
    QVERIFY(!spinner->isVisible());
    m_dialog->findChild<QPushButton*>("btnSerch")->click();
    QVERIFY(spinner->isVisible());
    QVERIFY(spinner->IsRunning());
    // One search announced and one reported leaves none open, which re-enables the dialog and
    // hides the spinner.
    m_dialog->slot_searchResult(0, 1, -1);
    m_dialog->slot_searchResult(0, 0, 0);
    QVERIFY(m_dialog->isEnabled());
    QVERIFY(!spinner->isVisible());
}

void tst_DeviceSearchDialogs::missingCompletionEndsAtTheTimeOut()
{
    // Shortened so that the case ends quickly; it has to be set before the click that starts the
    // search.
    m_dialog->SetSearchTimeout(300);
    // The log holds the earlier cases' searches too; this click's one comes after them.
    const size_t postedBefore = m_rig->ConfigureModule()->log.Entries().size();
    m_dialog->findChild<QPushButton*>("btnSerch")->click();
    // Two searches announced, one reported: the busy state waits for the time-out.
    m_dialog->slot_searchResult(0, 2, -1);
    m_dialog->slot_searchResult(0, 0, 0);
    QVERIFY(!m_dialog->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog->isEnabled(), kWait_ms);
    // The posted search reached the logic with the chosen SDK.
    QVERIFY(m_rig->ConfigureModule()->log.WaitForCount(postedBefore + 1));
    const Inner_Msg_Envelope_t posted = m_rig->ConfigureModule()->log.Entries().at(postedBefore).envelope;
    QCOMPARE(posted.nMsgId, static_cast<int>(MSG_CFG_SEARCH_DEVICE));
    // The dialog starts on the first SDK, number 0, and not on the entry for all of them.
    QCOMPARE(ReadMsg<CfgSearchDeviceMsg>(posted).sdkFactory, 0);
}

void tst_DeviceSearchDialogs::headerBoxFollowsTheTicks()
{
    CDataCenter* store = CDataCenter::GetInstance();
    store->AddSearchResults(Result("127.0.0.41", 0));
    store->AddSearchResults(Result("127.0.0.42", 0));
    m_dialog->slot_searchResult(0, 0, 0);
    // The cast relies on the table having put in its own header class.
    auto* header = static_cast<CCheckBoxHeaderView*>(Table()->horizontalHeader());
    QCOMPARE(header->CheckState(), int(Qt::Unchecked));
    Table()->item(0, 0)->setCheckState(Qt::Checked);
    QCOMPARE(header->CheckState(), int(Qt::PartiallyChecked));
    Table()->item(1, 0)->setCheckState(Qt::Checked);
    QCOMPARE(header->CheckState(), int(Qt::Checked));
    // Clearing through the table, not through single items, has to reach the header as well.
    Table()->slot_setAllChecked(false);
    QCOMPARE(header->CheckState(), int(Qt::Unchecked));
}

void tst_DeviceSearchDialogs::atMost499RowsAreAdded()
{
    CDataCenter* store = CDataCenter::GetInstance();
    // Every device its own MAC, so the store refuses none of them as a duplicate.
    for (int i = 0; i < 500; ++i) {
        SEARCHDEVINFO result =
            Result("127.1." + QByteArray::number(i / 250) + '.' + QByteArray::number(i % 250 + 1), 0);
        // Replaces the MAC from Result(), which would be the same for all 500.
        CopyFixedText(result.szMac, "00:00:00:01:" + QByteArray::number(i));
        store->AddSearchResults(result);
    }
    m_dialog->slot_searchResult(0, 0, 0);
    // The limit applies to adding, not to listing: all 500 rows are shown.
    QCOMPARE(Table()->rowCount(), 500);
    Table()->slot_setAllChecked(true);
    // Both answers must be in place before btnOk is clicked, since the login dialog opens during
    // that click. A user name is enough for it to accept; the password stays empty.
    ModalAnswer<CDeviceLogindialog> login([](CDeviceLogindialog* dialog) {
        dialog->findChild<QLineEdit*>("lineUserName")->setText(QStringLiteral("u"));
        dialog->findChild<QPushButton*>("btnOk")->click();
    });
    MessageBoxAnswer boxes;
    m_dialog->findChild<QPushButton*>("btnOk")->click();
    QCOMPARE(Table()->rowCount(), 1);
    // Rows are added from the top, so the last one remains: i = 499 gives 499 / 250 = 1 and 499 %
    // 250 + 1 = 250.
    QCOMPARE(Table()->item(0, 1)->text(), QStringLiteral("127.1.1.250"));
    int stored = 0;
    for (DeviceRef device(store->GetFirstDevice()); device; device.reset(store->GetNextDevice()))
        ++stored;
    QCOMPARE(stored, 499);
}

void tst_DeviceSearchDialogs::lists()
{
    const auto* models = m_dialog->findChild<QComboBox*>("cmbDeviceModel");
    QCOMPARE(models->itemText(0), Tr("Device.ALL"));
    // The entry for all SDKs carries 16 as its data, while the other entries carry their SDK
    // number, as findData(kOtherFactory) in the refresh case relies on.
    QCOMPARE(models->itemData(0).toInt(), 16);
    QCOMPARE(models->currentIndex(), 1);
    QCOMPARE(models->itemText(2), Tr("Device.IPC"));
    m_dialog->FillNetworkCards({"127.0.0.1", "192.168.1.7", "10.168.0.1", "192.168.1.7", "192.169.1.1", "fe80::1"});
    const auto* cards = m_dialog->findChild<QComboBox*>("cmbNetWork");
    QStringList texts;
    for (int i = 0; i < cards->count(); ++i)
        texts << cards->itemText(i);
    QCOMPARE(texts, (QStringList{Tr("Device.ALL"), "192.168.1.7", "10.168.0.1", "192.168.1.7"}));
    QCOMPARE(cards->currentIndex(), 0);
}

void tst_DeviceSearchDialogs::loginDialog_data()
{
    QTest::addColumn<bool>("autoFill");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("auto fill") << true << QString() << QString() << QString() << true;
    // Blanks around the name are not trimmed, and an empty password is accepted.
    QTest::newRow("blanks kept") << false << QStringLiteral("  a  ") << QString() << QString() << true;
    QTest::newRow("empty name") << false << QString() << QStringLiteral("p")
                                << QStringLiteral("Device.Please input a user name!") << false;
    // The limit counts bytes, not characters. The name has 21 characters of 3 UTF-8 bytes each,
    // which makes exactly 63 and is still accepted.
    QTest::newRow("63 bytes") << false << QString(21, QChar(0x7528)) << QString(63, 'p') << QString() << true;
    QTest::newRow("64-byte name") << false << QString(64, 'u') << QString()
                                  << QStringLiteral("Device.The entry is longer than 63 bytes!") << false;
    // Only 32 characters, but 2 bytes each in UTF-8, so 64 bytes and one too many.
    QTest::newRow("64-byte password") << false << QStringLiteral("u") << QString(32, QChar(0xE9))
                                      << QStringLiteral("Device.The entry is longer than 63 bytes!") << false;
}

void tst_DeviceSearchDialogs::loginDialog()
{
    QFETCH(bool, autoFill);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, hint);
    QFETCH(bool, accepted);
    // Name and password defaults are set in every row, so the rows without automatic fill-in show
    // that the fields stay empty even though defaults exist.
    SetDeviceDefaults(*m_rig->Context(), autoFill, QString(), QStringLiteral("admin"), QStringLiteral("demo"));
    CDeviceLogindialog dialog(nullptr);
    auto* groups = dialog.findChild<QComboBox*>("cmbGroup");
    // One standing entry plus the group from initTestCase().
    QCOMPARE(groups->count(), 2);
    groups->setCurrentIndex(1);
    if (!autoFill) {
        QVERIFY(dialog.findChild<QLineEdit*>("lineUserName")->text().isEmpty());
        dialog.findChild<QLineEdit*>("lineUserName")->setText(user);
        dialog.findChild<QLineEdit*>("linePassword")->setText(password);
    }
    // A refused entry leaves the dialog open, so Cancel ends it then.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.findChild<QPushButton*>("btnOk")->click();
        if (dialog.isVisible())
            dialog.findChild<QPushButton*>("btnCancel")->click();
    });
    QCOMPARE(dialog.exec(), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(dialog.userName, autoFill ? QStringLiteral("admin") : user);
        QCOMPARE(dialog.password, autoFill ? QStringLiteral("demo") : password);
        QCOMPARE(dialog.groupId, m_group);
    } else {
        // The label under the user name serves both fields, so a password that is too long is
        // reported there too.
        QCOMPARE(VisibleHint(&dialog), QStringLiteral("labHintUserName ") + Tr(hint.toLatin1().constData()));
        QVERIFY(dialog.userName.isEmpty());
    }
}

void tst_DeviceSearchDialogs::loginDialogCancel()
{
    // With automatic fill-in the fields already hold admin and demo, so the empty results below
    // show that Cancel does not hand them over.
    SetDeviceDefaults(*m_rig->Context(), true, QString(), QStringLiteral("admin"), QStringLiteral("demo"));
    CDeviceLogindialog dialog(nullptr);
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton*>("btnCancel")->click(); });
    QCOMPARE(dialog.exec(), 0);
    QVERIFY(dialog.userName.isEmpty());
    QVERIFY(dialog.password.isEmpty());
    QCOMPARE(dialog.groupId, 0);
}

void tst_DeviceSearchDialogs::parseIp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bytes");
    QTest::newRow("plain") << QStringLiteral("127.0.0.21") << QStringLiteral("127.0.0.21");
    // Each part is cut to its low byte: 300 - 256 = 44. ParseIp() is thus no check of the entry,
    // and the dialog refuses such an address before using it, as modifyChecks() shows.
    QTest::newRow("part above 255") << QStringLiteral("192.168.1.300") << QStringLiteral("192.168.1.44");
    // Anything but four parts gives all zeros, while a single empty or non-numeric part becomes 0
    // and the others are kept.
    QTest::newRow("three parts") << QStringLiteral("192.168.1") << QStringLiteral("0.0.0.0");
    QTest::newRow("five parts") << QStringLiteral("192.168.1.2.3") << QStringLiteral("0.0.0.0");
    QTest::newRow("empty part") << QStringLiteral("192..1.2") << QStringLiteral("192.0.1.2");
    QTest::newRow("not a number") << QStringLiteral("a.1.2.3") << QStringLiteral("0.1.2.3");
}

void tst_DeviceSearchDialogs::parseIp()
{
    QFETCH(QString, text);
    QFETCH(QString, bytes);
    const std::array<unsigned char, 4> parsed = CDeviceModifyDialog::ParseIp(text);
    // An unsigned char is promoted to int for arg(), so each byte is written as a number and not
    // as a character.
    QCOMPARE(QStringLiteral("%1.%2.%3.%4").arg(parsed[0]).arg(parsed[1]).arg(parsed[2]).arg(parsed[3]), bytes);
}

void tst_DeviceSearchDialogs::modifyChecks_data()
{
    // The order of the entries must match the field names listed in modifyChecks().
    QTest::addColumn<QStringList>("entries"); // address, mask, gateway, port, user
    QTest::addColumn<QString>("hint");
    const QString ip = QStringLiteral("labHintIP ");
    QTest::newRow("address part above 255") << QStringList{"192.168.1.300", "255.0.0.0", "127.0.0.1", "80", "u"}
                                            << ip + Tr("Device.Enter four numbers from 0 to 255!");
    QTest::newRow("three-part address") << QStringList{"192.168.1", "255.0.0.0", "127.0.0.1", "80", "u"}
                                        << ip + Tr("Device.Enter four numbers from 0 to 255!");
    // A mask must be ones followed by zeros; here ones come again in the third byte after the
    // zeros of the second.
    QTest::newRow("mask with a gap") << QStringList{"127.0.0.2", "255.0.255.0", "127.0.0.1", "80", "u"}
                                     << QStringLiteral("labHintMask ") +
                                            Tr("Device.The subnet mask is not contiguous!");
    QTest::newRow("gateway") << QStringList{"127.0.0.2", "255.0.0.0", "1.2.3", "80", "u"}
                             << QStringLiteral("labHintGateWay ") + Tr("Device.Enter four numbers from 0 to 255!");
    QTest::newRow("port 0") << QStringList{"127.0.0.2", "255.0.0.0", "127.0.0.1", "0", "u"}
                            << QStringLiteral("labHintPort ") + Tr("Device.Enter a port from 1 to 65535!");
    QTest::newRow("port 70000") << QStringList{"127.0.0.2", "255.0.0.0", "127.0.0.1", "70000", "u"}
                                << QStringLiteral("labHintPort ") + Tr("Device.Enter a port from 1 to 65535!");
    // The checks run in the order address, mask, gateway, port and stop at the first failure, so
    // of several empty fields only the first is reported.
    QTest::newRow("everything empty") << QStringList{"", "", "", "", ""} << ip + Tr("Device.IP name can not be empty!");
    QTest::newRow("address and port empty")
        << QStringList{"", "255.0.0.0", "127.0.0.1", "", ""} << ip + Tr("Device.IP name can not be empty!");
    QTest::newRow("mask empty") << QStringList{"127.0.0.2", "", "", "", ""}
                                << QStringLiteral("labHintMask ") + Tr("Device.SubMask name can not be empty!");
    QTest::newRow("gateway empty") << QStringList{"127.0.0.2", "255.255.255.0", "", "", ""}
                                   << QStringLiteral("labHintGateWay ") + Tr("Device.GateWay name can not be empty!");
    QTest::newRow("port empty") << QStringList{"127.0.0.2", "255.255.255.0", "127.0.0.1", "", ""}
                                << QStringLiteral("labHintPort ") + Tr("Device.Port can not be empty!");
    QTest::newRow("64-byte user") << QStringList{"127.0.0.2", "0.0.0.0", "127.0.0.1", "80", QString(64, 'u')}
                                  << QStringLiteral("labHintUsername ") +
                                         Tr("Device.The entry is longer than 63 bytes!");
}

void tst_DeviceSearchDialogs::modifyChecks()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, hint);
    SEARCHDEVINFO found = Result("127.0.0.2", 0);
    CDeviceModifyDialog dialog(nullptr);
    dialog.SetSearchInfo(&found);
    const char* const fields[] = {"lineNewIP", "lineSubMask", "lineGateWay", "linePort", "lineUsername"};
    // An earlier failure's hint goes when the fields are checked again.
    dialog.findChild<QLineEdit*>("lineNewIP")->clear();
    // Called before the dialog is shown, to leave a hint on the address field that the second
    // check has to clear.
    dialog.btnOk_click();
    QCOMPARE(VisibleHint(&dialog), QStringLiteral("labHintIP ") + Tr("Device.IP name can not be empty!"));
    for (int i = 0; i < 5; ++i)
        dialog.findChild<QLineEdit*>(fields[i])->setText(entries.at(i));
    // A refused entry leaves the dialog open, so it is cancelled and exec() returns 0. Had the
    // entries been accepted, exec() would return 1 and the test would fail.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.btnOk_click();
        if (dialog.isVisible())
            dialog.btnCancel_click();
    });
    QCOMPARE(dialog.exec(), 0);
    QCOMPARE(VisibleHint(&dialog), hint);
    // Nothing was written into the record that would be sent.
    QCOMPARE(std::memcmp(&dialog.GetNetConfig(), &found.netCfg, sizeof(found.netCfg)), 0);
}

void tst_DeviceSearchDialogs::modifyAccepted()
{
    SetDeviceDefaults(*m_rig->Context(), true, QString(), QStringLiteral("admin"), QStringLiteral("demo"));
    SEARCHDEVINFO found = Result("127.0.0.2", 0);
    found.netCfg.byNetMask[0] = 255;
    found.netCfg.byGateway[0] = 127;
    found.netCfg.byGateway[3] = 1;
    // The test types nothing for this value; it has to come back unchanged, which shows that the
    // dialog edits the found record and does not build a new one.
    found.netCfg.nValueC = 77;
    CDeviceModifyDialog dialog(nullptr);
    dialog.SetSearchInfo(&found);
    QCOMPARE(dialog.findChild<QLineEdit*>("lineSubMask")->text(), QStringLiteral("255.0.0.0"));
    QCOMPARE(dialog.findChild<QLineEdit*>("lineGateWay")->text(), QStringLiteral("127.0.0.1"));
    // The port shown is the 8000 of the search result itself, since the port inside its network
    // settings is still 0.
    QCOMPARE(dialog.findChild<QLineEdit*>("linePort")->text(), QStringLiteral("8000"));
    QCOMPARE(dialog.GetUserName(), QStringLiteral("admin"));
    QCOMPARE(dialog.GetPassword(), QStringLiteral("demo"));
    dialog.findChild<QLineEdit*>("lineNewIP")->setText(QStringLiteral("127.0.0.21"));
    dialog.findChild<QLineEdit*>("lineSubMask")->setText(QStringLiteral("255.255.255.0"));
    dialog.findChild<QLineEdit*>("linePort")->setText(QStringLiteral("9000"));
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.btnOk_click(); });
    QCOMPARE(dialog.exec(), 1);
    const VG_CONFIG_NET_COMMON& network = dialog.GetNetConfig();
    // The length is given because the bytes contain zeros, at which a plain string would end. The
    // last byte, hexadecimal 15, is the 21 of the new address.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(network.byIpAddr), 4), QByteArray("\x7f\x00\x00\x15", 4));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(network.byNetMask), 4), QByteArray("\xff\xff\xff\x00", 4));
    QCOMPARE(network.nPort, 9000);
    QCOMPARE(network.nValueC, 77);
}

QTEST_MAIN(tst_DeviceSearchDialogs)
}  // namespace tst_devicesearchdialogs

#include "tst_devicesearchdialogs.moc"
