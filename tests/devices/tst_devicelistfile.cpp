// The device-list file on the real store and main window: the backup's document and its
// owner-only file, a refused write, the reading of missing, over-long and damaged entries, and
// the page's import with its messages and log entries, and the cloud tab.

#include "CDataCenter.h"
#include "CDeviceExport.h"
#include "CDeviceImport.h"
#include "CDevicesWidget.h"
#include "CInitLanguage.h"
#include "DeviceListFile.h"
#include "DeviceRef.h"
#include "FixedText.h"
#include "MainWindowRig.h"
#include "ModalAnswer.h"
#include "PasswordCipher.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_devicelistfile {

namespace {

// The upper limit for xmllint and for messages that arrive after a call has returned. The waits
// end as soon as their condition holds, so only a failing run takes this long.
constexpr int kWait_ms = 10000;

// Expected messages go through the same key lookup as the program's texts, so the comparisons
// don't depend on the language loaded.
QString Tr(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

// A device in plain values, with its texts in UTF-8 bytes. kDevices fills it by position, so the
// order of the members matters.
struct Fields
{
    int bIp;
    int fac;
    int type;
    QByteArray mac, name, address;
    int port;
    QByteArray user, password;
};

// Between them the records hold non-ASCII text, a password with XML's special characters, a
// password without a user name, and texts of full length. The first one is also spelled out as XML
// in the round trip, so a change here needs the same change there.
const Fields kDevices[] = {
    {0, 0, 1, "00:11:22:33:44:55", "Front door", "127.0.0.1", 17001, "admin", "demo"},
    {0, 5, 4, "", "\xE5\x89\x8D\xE5\x8F\xB0 NVR", "127.0.0.2", 8000, "\xE7\x94\xA8\xE6\x88\xB7",
     "\xE5\xAF\x86\xE7\xA0\x81&<\"'>"},
    {3, 0, 2, "P2P-0001", "cloud cam", "P2P-0001", 0, "", "no user"},
    // The longest user name and password a record keeps: a 256-digit password text.
    {0, 0, 2, "", "long", "127.0.0.3", 80, QByteArray(63, 'u'), QByteArray(63, 'p')},
};

// OrgID is not set here; a test that compares it has to set it itself.
DEVICEINFO Record(const Fields& fields)
{
    DEVICEINFO device;
    device.bIp = fields.bIp;
    device.DevFac = fields.fac;
    device.DevType = fields.type;
    CopyFixedText(device.MAC, fields.mac);
    CopyFixedText(device.DevName, fields.name);
    CopyFixedText(device.Adress, fields.address);
    device.Port = fields.port;
    CopyFixedText(device.UserName, fields.user);
    CopyFixedText(device.PassWord, fields.password);
    return device;
}

QString Describe(const DEVICEFIELDS& device)
{
    return QStringList{QString::number(device.bIp),
                       QString::number(device.DevFac),
                       QString::number(device.DevType),
                       QString::fromUtf8(FixedText(device.MAC)),
                       QString::fromUtf8(FixedText(device.DevName)),
                       QString::fromUtf8(FixedText(device.Adress)),
                       QString::number(device.Port),
                       QString::fromUtf8(FixedText(device.UserName)),
                       QString::fromUtf8(FixedText(device.PassWord)),
                       QString::number(device.OrgID)}
        .join(QLatin1Char('|'));
}

// The user name is part of the encryption: a text made for "admin" does not give the password back
// under "guest". The result is hexadecimal digits, and equal input gives equal text, which lets
// the tests search a file for it.
QByteArray Cipher(const QByteArray& password, const QByteArray& user)
{
    QByteArray text;
    EncryptPassword(password, text, user);
    return text;
}

// The reader takes only a document whose root is DeviceList, so the tests of single entries wrap
// them here.
QByteArray Document(const QByteArray& elements)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<DeviceList>\n" + elements + "</DeviceList>\n";
}

} // namespace

// All tests share one main window and one store. The store is emptied before each test, but files
// stay in the temporary folder until the end, so a test uses its own file name or overwrites what
// an earlier data row left.
class tst_DeviceListFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void backupAndImportRoundTrip();
    void emptyStoreWritesAnEmptyList();
    void unwritablePath();
    void missingAttributes();
    void entries_data();
    void entries();
    void unusableFiles_data();
    void unusableFiles();
    void importFromThePage();
    void importOfDevicesAlreadyStored();
    void longImportCanBeStopped();
    void cloudTabPostsTheCloudImportOnly();

private:
    QString Path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
    void WriteText(const QString& path, const QByteArray& bytes);
    void ClearStore();
    QStringList StoredDevices() const;
    // Runs the page's import of that path (or of the cloud tab) and returns the message texts.
    QStringList ImportFromPage(const QString& path, bool cloudTab = false);

    QTemporaryDir m_dir;
    std::unique_ptr<MainWindowRig> m_rig;
    // Set by the factory passed to the rig, which is handed the module; the test only reads its
    // log.
    RecordingModule* m_login = nullptr;
};

// The rig gets a recording module in place of the login module, so that the cloud test can read
// what the page posts to it.
void tst_DeviceListFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_rig = std::make_unique<MainWindowRig>(
        MainWindowParts{}, MainWindowRig::Modules{{MODULE_LOGINDEVICE, [this](CProcessBase* router) {
                                                       m_login = new RecordingModule(MODULE_LOGINDEVICE, router);
                                                       return m_login;
                                                   }}});
    m_rig->Context()->m_nUserRights = 0xFFFF;
}

void tst_DeviceListFile::cleanupTestCase()
{
    m_rig.reset();
}

// Qt Test calls this before every test function and every data row, so each row starts with an
// empty store.
void tst_DeviceListFile::init()
{
    ClearStore();
}

// Truncating matters where data rows reuse a name: a shorter document must not keep the tail of a
// longer one. A failed check here leaves only this helper; the failure is recorded, but the
// calling test goes on.
void tst_DeviceListFile::WriteText(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The IDs are collected first and deleted afterwards, because GetNextDevice continues from a
// position the store keeps, and deleting during the walk could upset it.
void tst_DeviceListFile::ClearStore()
{
    CDataCenter* store = CDataCenter::GetInstance();
    QList<int> ids;
    for (DeviceRef device(store->GetFirstDevice()); device; device.reset(store->GetNextDevice()))
        ids << device->ID;
    for (int id : ids)
        store->DeleteDevice(id);
}

// The devices come in the order the store walks them, and the round trip relies on that being the
// order in which they were added.
QStringList tst_DeviceListFile::StoredDevices() const
{
    QStringList devices;
    CDataCenter* store = CDataCenter::GetInstance();
    for (DeviceRef device(store->GetFirstDevice()); device; device.reset(store->GetNextDevice()))
        devices << Describe(*device);
    return devices;
}

// The click on the page does not return until the modal dialog is closed, so both answering
// objects must exist before it and live until it returns. The first fills in the dialog and starts
// the import; the second closes the message boxes and keeps their texts. An empty result means
// that no message appeared.
QStringList tst_DeviceListFile::ImportFromPage(const QString& path, bool cloudTab)
{
    CDevicesWidget page;
    ModalAnswer<CDeviceImport> answer([&](CDeviceImport* dialog) {
        if (cloudTab) {
            // Index 1 is the cloud tab, where the account is used and the path is ignored.
            dialog->findChild<QTabWidget*>("tabDeviceImport")->setCurrentIndex(1);
            dialog->findChild<QLineEdit*>("lineUserName")->setText(QStringLiteral("account"));
            dialog->findChild<QLineEdit*>("linePassword")->setText(QStringLiteral("secret"));
        } else {
            dialog->findChild<QLineEdit*>("lineLocalPath")->setText(path);
        }
        dialog->findChild<QPushButton*>("btnImport")->click();
    });
    MessageBoxAnswer boxes;
    // Page and dialog each have a button of this name: this one opens the dialog, the one in the
    // answer above starts the import.
    page.findChild<QPushButton*>("btnImport")->click();
    return boxes.texts;
}

// Stores the devices, writes them through the page, checks the file's rights and text, then
// empties the store and reads the file back. The devices must return with the same fields and in
// the same order.
void tst_DeviceListFile::backupAndImportRoundTrip()
{
    QStringList expected;
    for (const Fields& fields : kDevices) {
        DEVICEINFO device = Record(fields);
        QVERIFY(m_rig->Window()->AddDevice(device) == 0);
        // The file holds no OrgID and an entry read from it has 0 there, so that is what must come
        // back.
        device.OrgID = 0;
        expected << Describe(device);
    }

    CDevicesWidget page;
    const QString path = Path("backup.xml");
    ModalAnswer<CDeviceExport> answer([&](CDeviceExport* dialog) {
        dialog->findChild<QLineEdit*>("lineLocalPath")->setText(path);
        dialog->findChild<QPushButton*>("btnBackup")->click();
    });
    MessageBoxAnswer boxes;
    page.findChild<QPushButton*>("btnBackup")->click();
    QCOMPARE(boxes.texts, QStringList{Tr("Device.Successfully exported device config filr!")});
    // The file holds device logins, so not one of these group and other bits may be set.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
    QVERIFY(QFile::permissions(path) & QFileDevice::ReadOwner);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    // The closing quote ties the search to the end of an attribute value, where a password written
    // in plain text would stand.
    QVERIFY(!text.contains("demo\""));
    // Comparing the whole element fixes the names, order and spacing of the attributes as part of
    // the file format.
    QVERIFY(text.contains(
        "<Device Model=\"0\" devcFac=\"0\" devcType=\"1\" szMac=\"00:11:22:33:44:55\" szDevName=\"Front door\" "
        "szDevIP=\"127.0.0.1\" dwPort=\"17001\" szUserName=\"admin\" szPassWord=\"" +
        Cipher("demo", "admin") + "\"/>"));
    QCOMPARE(text.count("szPassWord=\""), 4);
    const QByteArray longest = Cipher(QByteArray(63, 'p'), QByteArray(63, 'u'));
    // 63 bytes are the most a password field keeps and give 256 digits, so the reader has to
    // accept a text of that length.
    QCOMPARE(longest.size(), 256);
    QVERIFY(text.contains("szPassWord=\"" + longest + "\""));
    // A second parser confirms that the file is well-formed. The test needs xmllint on the
    // machine: if it can't be started, the wait returns false and the test fails.
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    QVERIFY(lint.waitForFinished(kWait_ms));
    QCOMPARE(lint.exitCode(), 0);

    ClearStore();
    const QStringList texts = ImportFromPage(path);
    QCOMPARE(texts.size(), 1);
    QVERIFY(texts.at(0).startsWith(Tr("Device.Successfully to import device config filr!")));
    QVERIFY(texts.at(0).contains(Tr("Device.Devices added:") + QStringLiteral(" 4")));
    QCOMPARE(StoredDevices(), expected);
}

// A list without devices is a valid file for the reader, but the page reports a failed import
// because nothing was added.
void tst_DeviceListFile::emptyStoreWritesAnEmptyList()
{
    const QString path = Path("empty.xml");
    QVERIFY(WriteDeviceListFile(CDataCenter::GetInstance(), path));
    const DeviceListContents contents = ReadDeviceListFile(path);
    QVERIFY(contents.valid);
    QVERIFY(contents.devices.empty());
    QCOMPARE(ImportFromPage(path), QStringList{Tr("Device.Failed to import device config filr!")});
}

// Checks the refused write twice, by the direct call and through the page, which must show the
// failure message.
void tst_DeviceListFile::unwritablePath()
{
    DEVICEINFO device = Record(kDevices[0]);
    QVERIFY(m_rig->Window()->AddDevice(device) == 0);
    // A folder where the file should go: the write fails even for root.
    const QString path = Path("folder.xml");
    QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    QVERIFY(!WriteDeviceListFile(CDataCenter::GetInstance(), path));
    // The folder's content must survive, so the writer may not clear the way for its file.
    QVERIFY(QFileInfo(path + QStringLiteral("/inside")).isDir());

    CDevicesWidget page;
    ModalAnswer<CDeviceExport> answer([&](CDeviceExport* dialog) {
        dialog->findChild<QLineEdit*>("lineLocalPath")->setText(path);
        dialog->findChild<QPushButton*>("btnBackup")->click();
    });
    MessageBoxAnswer boxes;
    page.findChild<QPushButton*>("btnBackup")->click();
    QCOMPARE(boxes.texts, QStringList{Tr("Device.Failed to export device config filr!")});
}

void tst_DeviceListFile::missingAttributes()
{
    const QString path = Path("missing.xml");
    // A missing number becomes -1 and a missing text stays empty. A number that is present is read
    // as far as its digits go: " +2x" gives 2 and "abc" gives 0. The Other element is passed over
    // and does not count as skipped.
    WriteText(path, Document("<Device szDevIP=\"127.0.0.9\"/>\n<Other/>\n<Device Model=\" +2x\" dwPort=\"abc\"/>\n"));
    const DeviceListContents contents = ReadDeviceListFile(path);
    QVERIFY(contents.valid);
    QCOMPARE(contents.skipped, 0);
    QCOMPARE(static_cast<int>(contents.devices.size()), 2);
    QCOMPARE(Describe(contents.devices[0]), QStringLiteral("-1|-1|-1|||127.0.0.9|-1|||0"));
    QCOMPARE(Describe(contents.devices[1]), QStringLiteral("2|-1|-1||||0|||0"));
}

// Two outcomes are kept apart. A text too long for its field drops the whole entry, while a
// password that can't be decrypted keeps the entry with an empty password. The password column
// counts only for entries that are kept.
void tst_DeviceListFile::entries_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QByteArray>("password");

    const QByteArray user = "szUserName=\"admin\" ";
    QTest::newRow("name of 63 bytes") << "<Device szDevName=\"" + QByteArray(63, 'n') + "\"/>" << true << QByteArray();
    QTest::newRow("name of 64 bytes") << "<Device szDevName=\"" + QByteArray(64, 'n') + "\"/>" << false << QByteArray();
    // The limit is in bytes, not characters: 22 characters of 3 bytes make 66, over the 63
    // allowed.
    QTest::newRow("CJK name over 63 bytes")
        << "<Device szDevName=\"" + QByteArray("\xE5\x89\x8D").repeated(22) + "\"/>" << false << QByteArray();
    QTest::newRow("address of 256 bytes")
        << "<Device szDevIP=\"" + QByteArray(256, 'a') + "\"/>" << false << QByteArray();
    QTest::newRow("mac of 40 bytes") << "<Device szMac=\"" + QByteArray(40, 'm') + "\"/>" << false << QByteArray();
    QTest::newRow("user of 64 bytes") << "<Device szUserName=\"" + QByteArray(64, 'u') + "\"/>" << false
                                      << QByteArray();
    QTest::newRow("password") << "<Device " + user + "szPassWord=\"" + Cipher("pw", "admin") + "\"/>" << true
                              << QByteArray("pw");
    // G is no hexadecimal digit, so one wrong character is enough to leave the password empty.
    QTest::newRow("bad hex") << "<Device " + user + "szPassWord=\"" + Cipher("pw", "admin").replace(0, 1, "G") + "\"/>"
                             << true << QByteArray();
    QTest::newRow("odd digit count") << "<Device " + user + "szPassWord=\"" + Cipher("pw", "admin").chopped(1) + "\"/>"
                                     << true << QByteArray();
    QTest::newRow("other user name") << "<Device szUserName=\"guest\" szPassWord=\"" + Cipher("pw", "admin") + "\"/>"
                                     << true << QByteArray();
    // These are all valid digits, but 300 is more than the 256 of the longest password, so the
    // entry is dropped before its content matters.
    QTest::newRow("300-digit password") << "<Device " + user + "szPassWord=\"" + QByteArray(300, 'A') + "\"/>" << false
                                        << QByteArray();
    // The text is properly encrypted, but the password is one byte over the 63 a record keeps.
    QTest::newRow("password of 64 bytes")
        << "<Device " + user + "szPassWord=\"" + Cipher(QByteArray(64, 'p'), "admin") + "\"/>" << false << QByteArray();
}

void tst_DeviceListFile::entries()
{
    QFETCH(QByteArray, element);
    QFETCH(bool, kept);
    QFETCH(QByteArray, password);
    const QString path = Path("entry.xml");
    // A good entry behind shows that one left out does not end the reading.
    WriteText(path, Document(element + "\n<Device szDevName=\"after\"/>\n"));
    const DeviceListContents contents = ReadDeviceListFile(path);
    QVERIFY(contents.valid);
    // An entry left out must be counted as well as missing: a dropped one gives 1 skipped and 1
    // device, a kept one 0 and 2.
    QCOMPARE(contents.skipped, kept ? 0 : 1);
    QCOMPARE(static_cast<int>(contents.devices.size()), kept ? 2 : 1);
    // The good entry comes last in both cases, so this holds whether or not the tested one was
    // kept.
    QCOMPARE(FixedText(contents.devices.back().DevName), QByteArray("after"));
    if (kept)
        QCOMPARE(FixedText(contents.devices.front().PassWord), password);
}

// A single "-" is a marker for having no file at all, unlike the empty array, which writes a file
// of zero bytes.
void tst_DeviceListFile::unusableFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not XML") << QByteArray("DeviceList, but not XML <Device");
    QTest::newRow("wrong root") << QByteArray(
        "<?xml version=\"1.0\"?><DeviceInfo><Device szDevIP=\"1\"/></DeviceInfo>");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("no file") << QByteArray("-");
}

void tst_DeviceListFile::unusableFiles()
{
    QFETCH(QByteArray, bytes);
    const QString path = Path("unusable.xml");
    // Removes what the previous row wrote; otherwise the row without a file would read that one.
    QFile::remove(path);
    if (bytes != "-")
        WriteText(path, bytes);
    QVERIFY(!ReadDeviceListFile(path).valid);
    QCOMPARE(ImportFromPage(path), QStringList{Tr("Device.Failed to import device config filr!")});
    QVERIFY(StoredDevices().isEmpty());
    // The file is left as it was.
    if (bytes != "-") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }
}

// Of three entries the middle one has a name of 80 bytes and is left out, so the message must
// report 2 added and 1 left out, and the log must get two entries.
void tst_DeviceListFile::importFromThePage()
{
    const QString path = Path("page.xml");
    WriteText(path, Document("<Device Model=\"3\" szMac=\"P2P-7\" szDevIP=\"P2P-7\" szDevName=\"cam\"/>\n"
                             "<Device szDevName=\"" +
                             QByteArray(80, 'n') +
                             "\" szDevIP=\"127.0.0.8\"/>\n"
                             "<Device Model=\"0\" szDevIP=\"127.0.0.9\" dwPort=\"80\"/>\n"));
    // The spy has to be connected before the import, since it records only signals sent after
    // that.
    QSignalSpy logged(m_rig->Window(), &FatherTabWidget::sig_InsertOperateInfo);
    const QStringList texts = ImportFromPage(path);
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts.at(0), Tr("Device.Successfully to import device config filr!") + QLatin1Char('\n') +
                              Tr("Device.Devices added:") + QStringLiteral(" 2\n") +
                              Tr("Device.Entries left out (too long or damaged):") + QStringLiteral(" 1"));
    QCOMPARE(StoredDevices().size(), 2);
    // The log entries may arrive after the import has returned, hence the wait before they are
    // read.
    QTRY_COMPARE_WITH_TIMEOUT(logged.count(), 2, kWait_ms);
    // The cloud-id prefix for every entry, followed by its address text.
    QCOMPARE(logged.at(0).at(1).toString(), Tr("Device.Add device,CloudID:") + QStringLiteral("P2P-7"));
    QCOMPARE(logged.at(1).at(1).toString(), Tr("Device.Add device,CloudID:") + QStringLiteral("127.0.0.9"));
}

// Every entry in the file is already stored, so none is added. The page then reports a failure, as
// for an unreadable file, and the store must stay as it was.
void tst_DeviceListFile::importOfDevicesAlreadyStored()
{
    for (const Fields& fields : kDevices)
        QVERIFY(m_rig->Window()->AddDevice(Record(fields)) == 0);
    const QString path = Path("present.xml");
    QVERIFY(WriteDeviceListFile(CDataCenter::GetInstance(), path));
    const QStringList before = StoredDevices();
    QCOMPARE(ImportFromPage(path), QStringList{Tr("Device.Failed to import device config filr!")});
    QCOMPARE(StoredDevices(), before);
}

// Cancels the progress dialog as soon as it appears. How many devices are in by then is not fixed,
// so the test accepts 1 to 29 of the 30 and checks the message against the number actually stored.
void tst_DeviceListFile::longImportCanBeStopped()
{
    QByteArray elements;
    for (int i = 1; i <= 30; ++i)
        elements += "<Device Model=\"0\" szDevIP=\"127.0.1." + QByteArray::number(i) + "\" dwPort=\"80\"/>\n";
    const QString path = Path("long.xml");
    WriteText(path, Document(elements));
    ModalAnswer<QProgressDialog> stop([](QProgressDialog* progress) { progress->cancel(); });
    const QStringList texts = ImportFromPage(path);
    // Without this the test could pass over an import that never showed its progress dialog.
    QCOMPARE(stop.Count(), 1);
    QCOMPARE(texts.size(), 1);
    // The devices added before the stop stay, and the message counts them.
    const int stored = StoredDevices().size();
    QVERIFY2(stored > 0 && stored < 30, qPrintable(QString::number(stored)));
    QCOMPARE(texts.at(0), Tr("Device.Successfully to import device config filr!") + QLatin1Char('\n') +
                              Tr("Device.Devices added:") + QLatin1Char(' ') + QString::number(stored) +
                              QLatin1Char('\n') + Tr("Device.The import was stopped."));
}

void tst_DeviceListFile::cloudTabPostsTheCloudImportOnly()
{
    // The module also receives other messages, so the log is filtered by message ID. It is read
    // afresh on each call, which lets the wait below see a post that arrives late.
    const auto cloudImports = [this] {
        std::vector<Inner_Msg_Envelope_t> posts;
        for (const Received& entry : m_login->log.Entries())
            if (entry.envelope.nMsgId == MSG_CLOUD_IMPORT_DEVICES)
                posts.push_back(entry.envelope);
        return posts;
    };
    // No path is given, and no message box may appear: the page only hands the request on.
    QCOMPARE(ImportFromPage(QString(), true), QStringList());
    // The earlier imports' device notifications may still be arriving at the module.
    QTRY_COMPARE_WITH_TIMEOUT(cloudImports().size(), size_t(1), kWait_ms);
    const Inner_Msg_Envelope_t posted = cloudImports().front();
    QCOMPARE(posted.nMsgType, static_cast<int>(INNER_MSG_NOTIFY));
    // The account name travels in the first text and the password in the second, so a swap would
    // fail here.
    QCOMPARE(QByteArray(posted.szText1), QByteArray("account"));
    QCOMPARE(QByteArray(posted.szText2), QByteArray("secret"));
    // Posting the request must not itself add a device to the store.
    QVERIFY(StoredDevices().isEmpty());
}

QTEST_MAIN(tst_DeviceListFile)
}  // namespace tst_devicelistfile

#include "tst_devicelistfile.moc"
