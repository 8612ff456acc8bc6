// data.xml: ids, element formats, reading rules, cloud organisations on load, the save thread's
// timing and the handling of unreadable files.
#include "DataXmlFixture.h"
#include "FixedText.h"
#include "StoredSecret.h"
#include "XMLDeviceInfo.h"
#include "XmlReadablePart.h"
#include "XmlValues.h"

#include "CInitLanguage.h"

#include <QtTest>

#include <climits>

using namespace DataXmlText;

// Drives XMLDeviceInfo through loading, changing and saving data.xml, then judges the result by
// what lies on disk. A typical test builds a DataStoreFixture with chosen file content, loads it,
// makes a change, and reads the file back through SavedDataXml or a second XMLDeviceInfo. Save
// timing is tested by calling RunTick by hand, so those tests count ticks instead of waiting; one
// test starts the real thread. ParseXmlDecimal and ReadableXmlPart are called directly, without a
// file. The language loaded in initTestCase stays in the CInitLanguage singleton, and the cloud
// group tests depend on it.
class tst_DeviceDataFile : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this slot once, before the test functions, so the language is in place for all
    // of them.
    void initTestCase();
    void freshFileAllocatesIdsFromOne();
    void elementsKeepTheirAttributeOrder();
    void negativeIdsAreWrittenUnsigned();
    // Qt Test pairs a slot ending in _data with the test of the same name and runs that test once
    // per row, so the two names must change together.
    void decimalConversion_data();
    void decimalConversion();
    void incompleteDevicesComeOutPartlyAndAreSkippedByLookups();
    void orgWithUnknownParentGoesUnderOrgInfo();
    void deletingRootWithoutRemoveSelfKeepsItsElement();
    void cloudOrgsOnLoad_data();
    void cloudOrgsOnLoad();
    void changeIsWrittenOnThirtiethTick();
    void requestedSaveIsWrittenAtNextTick();
    void modifiedDeviceIsWrittenAtOnce();
    void failedSaveIsRetriedThirtyTicksLater();
    void stoppingTheThreadWritesPendingChanges();
    void unreadableFileIsKeptAside();
    void readablePart_data();
    void readablePart();
    void missingFileStartsNewDocument();
    void passwordsRoundTripAndPlainValuesLoad();
    void plainPasswordsAreEncipheredAtNextTick_data();
    void plainPasswordsAreEncipheredAtNextTick();
    void storedCountsAreBounded_data();
    void storedCountsAreBounded();
    void reparentedOrgMovesWithItsSubtree();
    void deviceWalkSurvivesDeletionOfNextDevice();
    void deviceNamesAreMatchedExactly();
    void clearingEmptiesTheDocumentAndEndsWalks();

private:
    // A language whose cloud group names differ from their keys.
    FixtureTree m_languageTree;
};

namespace {

// Walks the attributes in document order. A null element gives an empty list, so an element that
// was not saved shows up as a failed comparison and not as a crash.
QStringList AttributeNames(const tinyxml2::XMLElement* element)
{
    QStringList names;
    for (const tinyxml2::XMLAttribute* a = element ? element->FirstAttribute() : nullptr; a; a = a->Next())
        names << QString::fromUtf8(a->Name());
    return names;
}

// Leaves the ID alone: AddOrg allocates it and writes it back into the struct, which is why
// callers keep the org in a variable of their own.
ORGINFO NewOrg(int parentId, const char* name)
{
    ORGINFO org;
    org.OrgID = parentId;
    CopyFixedText(org.OrgName, name);
    return org;
}

// The ID is likewise filled in by AddDevice. The other fields keep what the struct's own
// construction gives them.
DEVICEINFO NewDevice(int orgId, const char* address, int port)
{
    DEVICEINFO device;
    device.OrgID = orgId;
    device.Port = port;
    CopyFixedText(device.Adress, address);
    CopyFixedText(device.PassWord, "admin123");
    return device;
}

// A file holding one device, the attribute given the value.
QByteArray OneDevice(const QByteArray& attribute, const QByteArray& value)
{
    QByteArray device = Device(1, 0, "10.0.0.1", 80);
    // The value starts behind the blank, the name, the equals sign and the opening quote: for
    // PassWord that is 8 + 3 = 11 characters after the match. The leading blank keeps a name from
    // matching the tail of a longer one, as ID would in OrgID. The attribute must be one that
    // Device() writes, since a failed search is not handled.
    const qsizetype start = device.indexOf(" " + attribute + "=\"") + attribute.size() + 3;
    device.replace(start, device.indexOf('"', start) - start, value);
    // The device has id 1, so the counter in the file stands at 2, the next free id.
    return File(2, Org(0, 0, "Root"), device);
}

// Root (0) holds A (2) and B (4), and A holds A1 (3). Device 1 belongs to the root and device 5 to
// A1. The counter is 10, so the first element a test adds gets id 10.
const QByteArray kThreeLevelTree = File(10, Org(0, 0, "Root", Org(2, 0, "A", Org(3, 2, "A1")) + Org(4, 0, "B")),
                                        Device(1, 0, "10.0.0.1", 80) + Device(5, 3, "10.0.0.5", 80));

} // namespace

void tst_DeviceDataFile::initTestCase()
{
    // Both names differ from their keys, danale and AliCloud, so a test can tell a lookup of the
    // translated name from one of the bare key.
    m_languageTree.WriteFile(QStringLiteral("Language/English.ini"),
                             "[Info]\nLanguage=English\n[String]\ndanale=Danale Cloud\nAliCloud=Ali Cloud\n");
    m_languageTree.WriteConfig("[System]\nLanguage=English\n");
    CInitLanguage::GetInstance()->Init(m_languageTree.ProgramFolder());
    QVERIFY(CInitLanguage::GetInstance()->Load(m_languageTree.OrgFolder() + QStringLiteral("/Config.ini")));
}

void tst_DeviceDataFile::freshFileAllocatesIdsFromOne()
{
    DataStoreFixture fixture;
    // A fixture made without content has no data.xml, so the default file has to be written before
    // Load can return 0.
    XMLDeviceInfo::CreateDefault();
    XMLDeviceInfo file;
    QCOMPARE(file.Load(fixture.DataPath()), 0);
    int nextId = 0;
    // Reading the counter does not use up an id: the device added below still gets 1.
    QCOMPARE(file.ReadGlobalId(nextId), 0);
    QCOMPARE(nextId, 1);

    DEVICEINFO device = NewDevice(0, "127.0.0.1", 9001);
    QVERIFY(file.AddDevice(device));
    ORGINFO org = NewOrg(0, "Branch");
    QVERIFY(file.AddOrg(org));
    QCOMPARE(file.Save(), 0);

    // Devices and organisations draw from one counter. The device takes 1, the organisation 2, and
    // 3 is left in the file for the next element.
    QCOMPARE(device.ID, 1);
    QCOMPARE(org.ID, 2);
    const SavedDataXml saved(fixture.DataFile());
    QCOMPARE(saved.GlobalId(), 3);
    const tinyxml2::XMLElement* root = saved.Find("Org", 0);
    QVERIFY(root);
    // The root's name is the translation of a language key, so the expected value is looked up in
    // the same way and not written out here.
    QCOMPARE(QString::fromUtf8(root->Attribute("OrgName")), TranslateKey(QStringLiteral("DeviceGroud")));
    QCOMPARE(saved.Find("Org", 2)->Parent(), root);
}

void tst_DeviceDataFile::elementsKeepTheirAttributeOrder()
{
    DataStoreFixture fixture;
    XMLDeviceInfo::CreateDefault();
    XMLDeviceInfo file;
    file.Load(fixture.DataPath());
    DEVICEINFO device = NewDevice(0, "127.0.0.1", 9001);
    file.AddDevice(device);
    ORGINFO org = NewOrg(0, "Branch");
    file.AddOrg(org);
    file.AddVideo({device.ID, org.ID, 3}, nullptr, false);
    file.Save();

    const SavedDataXml saved(fixture.DataFile());
    // The lists are compared element by element, so an attribute that is added, dropped or moved
    // fails the test.
    QCOMPARE(AttributeNames(saved.Find("Device", device.ID)),
             QStringList({"ID", "bIp", "MAC", "DevName", "Adress", "Port", "UserName", "PassWord", "TotalChannel",
                          "DigitChannel", "AlarmChannel", "DevFac", "DevType", "OrgID"}));
    QCOMPARE(AttributeNames(saved.Find("Org", org.ID)), QStringList({"ID", "OrgID", "OrgName", "OrgType"}));
    QCOMPARE(AttributeNames(saved.Find("Video", device.ID)), QStringList({"ID", "ChannelNo", "OrgID"}));
    // The root comes from CreateDefault, which puts OrgName before OrgID; an organisation written
    // by AddOrg has them the other way round.
    QCOMPARE(AttributeNames(saved.Find("Org", 0)), QStringList({"ID", "OrgName", "OrgID", "OrgType"}));
}

// A parent id of -1 does not survive a round trip. It is written as the unsigned 32-bit value
// 4294967295, which is above INT_MAX, so reading it back gives 2147483647 and not -1.
void tst_DeviceDataFile::negativeIdsAreWrittenUnsigned()
{
    DataStoreFixture fixture;
    XMLDeviceInfo::CreateDefault();
    XMLDeviceInfo file;
    file.Load(fixture.DataPath());
    ORGINFO org = NewOrg(-1, "Orphan");
    file.AddOrg(org);
    DEVICEINFO device = NewDevice(-1, "127.0.0.1", 9001);
    file.AddDevice(device);
    file.Save();

    const SavedDataXml saved(fixture.DataFile());
    // The raw text is compared, because a numeric read would hide how the value was written.
    QCOMPARE(QByteArray(saved.Find("Org", org.ID)->Attribute("OrgID")), QByteArray("4294967295"));
    QCOMPARE(QByteArray(saved.Find("Device", device.ID)->Attribute("OrgID")), QByteArray("4294967295"));
    // Read back through the file's decimal conversion, which clamps.
    XMLDeviceInfo reread;
    reread.Load(fixture.DataPath());
    DEVICEINFO read;
    QCOMPARE(reread.GetFirstDevice(read), 0);
    QCOMPARE(read.OrgID, INT_MAX);
}

void tst_DeviceDataFile::decimalConversion_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << QByteArray("42") << 42;
    QTest::newRow("leading blanks") << QByteArray(" \t 7") << 7;
    QTest::newRow("negative") << QByteArray("-12") << -12;
    QTest::newRow("plus sign") << QByteArray("+5") << 5;
    // Conversion stops at the first character that is not a digit and keeps what it has, so 12ab
    // gives 12; with no digits at all the result is 0.
    QTest::newRow("trailing text") << QByteArray("12ab") << 12;
    QTest::newRow("no digits") << QByteArray("abc") << 0;
    QTest::newRow("empty") << QByteArray("") << 0;
    // Values outside the int range are clamped and do not wrap round: 4294967295 becomes INT_MAX
    // here, and -99999999999 becomes INT_MIN below.
    QTest::newRow("unsigned -1") << QByteArray("4294967295") << INT_MAX;
    QTest::newRow("int max") << QByteArray("2147483647") << INT_MAX;
    QTest::newRow("below int min") << QByteArray("-99999999999") << INT_MIN;
}

void tst_DeviceDataFile::decimalConversion()
{
    QFETCH(QByteArray, text);
    QFETCH(int, value);
    QCOMPARE(ParseXmlDecimal(text.constData()), value);
}

// A missing Port makes a device incomplete: the walk reports kMissingAttribute but can go on,
// while address lookup and deletion pass the device over. A missing PassWord is tolerated and
// reads as empty.
void tst_DeviceDataFile::incompleteDevicesComeOutPartlyAndAreSkippedByLookups()
{
    QByteArray noPort = Device(2, 0, "10.0.0.2", 80);
    noPort.replace(" Port=\"80\"", "");
    QByteArray noPassword = Device(3, 0, "10.0.0.3", 80);
    const qsizetype password = noPassword.indexOf(" PassWord=\"");
    // Cuts out the whole attribute. The search for the closing quote starts 11 characters on,
    // behind the opening quote, and the + 1 takes the closing quote along.
    noPassword.remove(password, noPassword.indexOf('"', password + 11) + 1 - password);
    DataStoreFixture fixture(File(4, Org(0, 0, "Root"), Device(1, 0, "10.0.0.1", 80) + noPort + noPassword));
    XMLDeviceInfo file;
    QCOMPARE(file.Load(fixture.DataPath()), 0);

    DEVICEINFO device;
    QCOMPARE(file.GetFirstDevice(device), 0);
    QCOMPARE(FixedText(device.PassWord), QByteArray("secret"));
    QCOMPARE(file.GetNextDevice(device), XMLDeviceInfo::kMissingAttribute);
    QCOMPARE(device.ID, 2);
    // The struct still held device 1 before this call. Port 0 and the empty address show that
    // nothing of the previous device is left in it, and that the address is not filled in even
    // though the file has one.
    QCOMPARE(device.Port, 0);
    QCOMPARE(FixedText(device.Adress), QByteArray());
    // A result of kMissingAttribute does not end a walk; kNotFound does. Loops over the devices
    // have to test for kNotFound and not for any nonzero result.
    QCOMPARE(file.GetNextDevice(device), 0);
    QCOMPARE(device.ID, 3);
    QCOMPARE(FixedText(device.PassWord), QByteArray());
    QCOMPARE(file.GetNextDevice(device), XMLDeviceInfo::kNotFound);

    QVERIFY(!file.HasDeviceAddress("10.0.0.2", 80));
    QVERIFY(file.HasDeviceAddress("10.0.0.3", 80));
    // Device 2 is in the file, yet deletion by id cannot find it, because its Port is missing.
    QCOMPARE(file.DeleteDevice(2), XMLDeviceInfo::kNotFound);
}

void tst_DeviceDataFile::orgWithUnknownParentGoesUnderOrgInfo()
{
    DataStoreFixture fixture(kThreeLevelTree);
    XMLDeviceInfo file;
    file.Load(fixture.DataPath());
    ORGINFO org = NewOrg(77, "Lost");
    file.AddOrg(org);
    file.Save();

    const SavedDataXml saved(fixture.DataFile());
    QCOMPARE(org.ID, 10);
    // No organisation has id 77, so the new element is placed directly in the container, beside
    // the root. It still uses up id 10 and moves the counter to 11.
    QCOMPARE(saved.Find("Org", 10)->Parent(), saved.Container("OrgInfo"));
    QCOMPARE(saved.GlobalId(), 11);
}

void tst_DeviceDataFile::deletingRootWithoutRemoveSelfKeepsItsElement()
{
    // Sibling (6) names 0 as its parent in its OrgID but stands beside the root element, not
    // inside it. Devices 10, 11 and 12 belong to the root, A and A1; device 13 belongs to Sibling.
    DataStoreFixture fixture(File(20, Org(0, 0, "Root", Org(2, 0, "A", Org(3, 2, "A1"))) + Org(6, 0, "Sibling"),
                                  Device(10, 0, "10.0.0.10", 80) + Device(11, 2, "10.0.0.11", 80) +
                                      Device(12, 3, "10.0.0.12", 80) + Device(13, 6, "10.0.0.13", 80)));
    XMLDeviceInfo file;
    file.Load(fixture.DataPath());
    QCOMPARE(file.DeleteOrg(0, false), 0);
    file.Save();

    const SavedDataXml saved(fixture.DataFile());
    const tinyxml2::XMLElement* root = saved.Find("Org", 0);
    QVERIFY(root);
    // With false as second argument the root element stays, but the organisations nested in it go,
    // and so do the devices of the root and of those organisations.
    QVERIFY(!root->FirstChildElement("Org"));
    // What is deleted follows the nesting of the elements and not the OrgID attribute:
    // organisation 6 and its device 13 survive although its OrgID is 0.
    QVERIFY(saved.Find("Org", 6));
    QCOMPARE(saved.Count("Device"), 1);
    QVERIFY(saved.Find("Device", 13));
}

// A group goes on load when it bears a translated cloud name and holds no device of another kind.
// An empty group meets that too, while one device of kind 0 among those of kind 9 is enough to
// keep the group and all its devices.
void tst_DeviceDataFile::cloudOrgsOnLoad_data()
{
    QTest::addColumn<QByteArray>("groupName");
    QTest::addColumn<QList<int>>("deviceKinds");
    QTest::addColumn<bool>("removed");
    QTest::newRow("Danale devices only") << QByteArray("Danale Cloud") << QList<int>{9, 9} << true;
    QTest::newRow("Ali devices only") << QByteArray("Ali Cloud") << QList<int>{16} << true;
    QTest::newRow("empty cloud group") << QByteArray("Danale Cloud") << QList<int>{} << true;
    QTest::newRow("operator's own group of that name") << QByteArray("Danale Cloud") << QList<int>{9, 0} << false;
    QTest::newRow("untranslated key is an ordinary name") << QByteArray("danale") << QList<int>{9} << false;
}

void tst_DeviceDataFile::cloudOrgsOnLoad()
{
    QFETCH(QByteArray, groupName);
    QFETCH(QList<int>, deviceKinds);
    QFETCH(bool, removed);
    // This device stands in the root, outside the group under test, and must survive in each row.
    QByteArray devices = Device(1, 0, "10.0.0.1", 80);
    for (int i = 0; i < deviceKinds.size(); ++i)
        devices += Device(10 + i, 2, QByteArray("cloud" + QByteArray::number(i)).constData(), 34567, deviceKinds[i]);
    DataStoreFixture fixture(File(30, Org(0, 0, "Root", Org(2, 0, groupName.constData())), devices));

    XMLDeviceInfo file;
    QCOMPARE(file.Load(fixture.DataPath()), 0);
    QCOMPARE(file.FindOrgIdByName(groupName.constData()), removed ? -1 : 2);
    // Removing a group marks the document as changed, so the removal reaches the file with a later
    // save; a load that removes nothing leaves it unchanged.
    QCOMPARE(file.IsChanged(), removed);
    file.Save();

    const SavedDataXml saved(fixture.DataFile());
    QCOMPARE(saved.Find("Org", 2) == nullptr, removed);
    // With kinds 9 and 9 the group goes and 1 device is left; with 9 and 0 it stays and the count
    // is 1 + 2 = 3.
    QCOMPARE(saved.Count("Device"), 1 + (removed ? 0 : deviceKinds.size()));
    QVERIFY(saved.Find("Device", 1));
}

void tst_DeviceDataFile::changeIsWrittenOnThirtiethTick()
{
    DataStoreFixture fixture(kThreeLevelTree);
    XMLDeviceInfo file;
    file.Load(fixture.DataPath());
    ORGINFO org = NewOrg(0, "Later");
    file.AddOrg(org);

    // Runs one tick fewer than kSaveTicks, so the file must still be without the change after the
    // loop and the next tick is the one that saves.
    for (int tick = 1; tick < XMLDeviceInfo::kSaveTicks; ++tick)
        QVERIFY(file.RunTick());
    QVERIFY(!SavedDataXml(fixture.DataFile()).Find("Org", org.ID));
    QVERIFY2(!file.RunTick(), "a successful save asks for no pause");
    QVERIFY(SavedDataXml(fixture.DataFile()).Find("Org", org.ID));
    QVERIFY(!file.IsChanged());
    // With nothing left to save, a tick asks for the usual pause again.
    QVERIFY(file.RunTick());
}

// RequestSave itself writes nothing; it makes the next tick save without waiting for the full
// count. Unlike the counted save, that tick still returns true and so asks for a pause.
void tst_DeviceDataFile::requestedSaveIsWrittenAtNextTick()
{
    DataStoreFixture fixture(kThreeLevelTree);
    XMLDeviceInfo file;
    file.Load(fixture.DataPath());
    DEVICEINFO device = NewDevice(0, "127.0.0.1", 9002);
    file.AddDevice(device);
    file.RequestSave();
    QVERIFY(!SavedDataXml(fixture.DataFile()).Find("Device", device.ID));
    QVERIFY(file.RunTick());
    QVERIFY(SavedDataXml(fixture.DataFile()).Find("Device", device.ID));
}

void tst_DeviceDataFile::modifiedDeviceIsWrittenAtOnce()
{
    DataStoreFixture fixture(kThreeLevelTree);
    XMLDeviceInfo file;
    file.Load(fixture.DataPath());
    DEVICEINFO device;
    file.GetFirstDevice(device);
    device.Port = 8123;
    QVERIFY(file.ModifyDevice(device.ID, device));
    // The new port is on disk as soon as ModifyDevice returns, with no Save and no tick in
    // between.
    QCOMPARE(SavedDataXml(fixture.DataFile()).Find("Device", device.ID)->IntAttribute("Port"), 8123);
    // An id that no device has makes the call return false.
    QVERIFY(!file.ModifyDevice(999, device));
}

void tst_DeviceDataFile::failedSaveIsRetriedThirtyTicksLater()
{
    DataStoreFixture fixture;
    const QString folder = fixture.Tree().Root() + QStringLiteral("/NotYet");
    XMLDeviceInfo file;
    // The folder does not exist, so loading fails, but the path is remembered: the later saves go
    // to it.
    QCOMPARE(file.Load(folder + QStringLiteral("/data.xml")), XMLDeviceInfo::kFileError);
    ORGINFO org = NewOrg(0, "Pending");
    file.AddOrg(org);
    // This loop includes the thirtieth tick, the one that tries to save and fails. The change must
    // stay pending afterwards, or it would be lost.
    for (int tick = 1; tick <= XMLDeviceInfo::kSaveTicks; ++tick)
        QVERIFY2(file.RunTick(), "a failed save asks for a pause");
    QVERIFY(file.IsChanged());

    QVERIFY(QDir().mkpath(folder));
    // The failed attempt starts the count afresh. Although the folder now exists, 29 more ticks
    // write nothing and the thirtieth does.
    for (int tick = 1; tick < XMLDeviceInfo::kSaveTicks; ++tick)
        file.RunTick();
    QVERIFY(!QFile::exists(folder + QStringLiteral("/data.xml")));
    QVERIFY(!file.RunTick());
    QVERIFY(QFile::exists(folder + QStringLiteral("/data.xml")));
}

void tst_DeviceDataFile::stoppingTheThreadWritesPendingChanges()
{
    DataStoreFixture fixture(kThreeLevelTree);
    XMLDeviceInfo file;
    file.Load(fixture.DataPath());
    file.Start();
    ORGINFO org = NewOrg(0, "At exit");
    file.AddOrg(org);
    // Stop writes what is pending before it returns, whatever the tick count, so the file can be
    // read straight afterwards.
    file.Stop();
    QVERIFY(!file.IsRunning());
    QVERIFY(SavedDataXml(fixture.DataFile()).Find("Org", org.ID));
}

void tst_DeviceDataFile::unreadableFileIsKeptAside()
{
    // The cut falls inside the root organisation's tag, after a complete GlobalID, so the counter
    // 9 can be recovered but the organisation cannot.
    const QByteArray broken = "<?xml version=\"1.0\"?>\n<GlobalID ID=\"9\"/>\n<OrgInfo><Org ID=\"0\"";
    DataStoreFixture fixture(broken);
    XMLDeviceInfo file;
    // Damage is not reported as an error: Load returns 0, and a caller learns of it from
    // GetSetAsideFile.
    QCOMPARE(file.Load(fixture.DataPath()), 0);
    const QString keptAs = file.GetSetAsideFile();
    QVERIFY(keptAs.startsWith(fixture.DataPath() + QStringLiteral(".corrupt-")));
    // The damaged file is moved, not copied, so no data.xml exists until the next save.
    QVERIFY(!QFile::exists(fixture.DataPath()));
    // The root organisation, cut inside its tag, is made again; the counter is kept.
    ORGINFO root;
    QCOMPARE(file.GetRootOrg(root), 0);
    QCOMPARE(root.ID, 0);
    // The rebuilt document counts as changed, so it is written even if nobody edits anything.
    QVERIFY(file.IsChanged());

    ORGINFO org = NewOrg(0, "New start");
    file.AddOrg(org);
    QCOMPARE(org.ID, 9);
    QCOMPARE(file.Save(), 0);
    QFile kept(keptAs);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The file set aside keeps its bytes exactly, including after a new data.xml has been saved.
    QCOMPARE(kept.readAll(), broken);
    QVERIFY(SavedDataXml(fixture.DataFile()).IsValid());
}

void tst_DeviceDataFile::readablePart_data()
{
    QTest::addColumn<QByteArray>("damaged");
    QTest::addColumn<QByteArray>("readable");
    // An unfinished tag is dropped, and elements still open at that point are closed so that the
    // result is well formed.
    QTest::newRow("cut inside a tag") << QByteArray("<a><b x=\"1\"/><b x=\"2") << QByteArray("<a><b x=\"1\"/></a>");
    // Text that the file ends in is dropped as well, since it may be incomplete, but the element
    // around it is kept.
    QTest::newRow("cut inside text") << QByteArray("<a><b>te") << QByteArray("<a><b></b></a>");
    QTest::newRow("whole file") << QByteArray("<?xml version=\"1.0\"?><a><b/></a>")
                                << QByteArray("<?xml version=\"1.0\"?><a><b/></a>");
    // The bracket inside the comment must not be taken for the end of a tag.
    QTest::newRow("comment holding a bracket") << QByteArray("<a><!-- x > y --><b/><c")
                                               << QByteArray("<a><!-- x > y --><b/></a>");
    // Reading stops at the first closing tag that does not match, so the d element behind it is
    // lost although it is whole.
    QTest::newRow("wrong closing tag") << QByteArray("<a><b></c><d/></a>") << QByteArray("<a><b></b></a>");
    QTest::newRow("garbage after the damage") << QByteArray("<a><b/>\x01\xff<<>>\x02</a>")
                                              << QByteArray("<a><b/></a>");
    QTest::newRow("nothing whole") << QByteArray("<?xml vers") << QByteArray();
}

void tst_DeviceDataFile::readablePart()
{
    QFETCH(QByteArray, damaged);
    QFETCH(QByteArray, readable);
    QCOMPARE(ReadableXmlPart(damaged), readable);
}

void tst_DeviceDataFile::missingFileStartsNewDocument()
{
    DataStoreFixture fixture;
    XMLDeviceInfo file;
    QCOMPARE(file.Load(fixture.DataPath()), XMLDeviceInfo::kFileError);
    // After the failed load there is nothing to write yet: Save returns kNoPath and creates no
    // file. Adding an organisation starts a document, and the same call then succeeds.
    QCOMPARE(file.Save(), XMLDeviceInfo::kNoPath);
    QVERIFY(!QFile::exists(fixture.DataPath()));

    ORGINFO org = NewOrg(0, "First");
    file.AddOrg(org);
    QCOMPARE(file.Save(), 0);
    const SavedDataXml saved(fixture.DataFile());
    QCOMPARE(saved.GlobalId(), 2);
    // Unlike CreateDefault, a document started this way has no root organisation. Parent 0 is
    // therefore unknown and the new organisation goes directly into the container.
    QCOMPARE(saved.Find("Org", 1)->Parent(), saved.Container("OrgInfo"));
    QVERIFY(fixture.DataFile().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

void tst_DeviceDataFile::passwordsRoundTripAndPlainValuesLoad()
{
    DataStoreFixture fixture(kThreeLevelTree);
    XMLDeviceInfo file;
    file.Load(fixture.DataPath());
    DEVICEINFO device;
    QCOMPARE(file.GetFirstDevice(device), 0);
    QCOMPARE(FixedText(device.PassWord), QByteArray("secret"));

    DEVICEINFO added = NewDevice(0, "127.0.0.1", 9003);
    // The ampersand, quote and angle bracket would break an attribute if written as they are, so
    // this value tests escaping as well as enciphering.
    CopyFixedText(added.PassWord, "p&ss\"w<rd");
    file.AddDevice(added);
    file.Save();
    const QByteArray stored = SavedDataXml(fixture.DataFile()).Find("Device", added.ID)->Attribute("PassWord");
    // The fragment ss holds no character that XML escapes, so it would be found if the password
    // had been stored plain.
    QVERIFY2(stored.startsWith("{BF}") && !stored.contains("ss"), "device passwords are stored enciphered");
    XMLDeviceInfo reread;
    reread.Load(fixture.DataPath());
    DEVICEINFO read;
    // Stops at the added device or at the end of the walk. Testing for kNotFound alone lets the
    // search pass an incomplete device; the comparison below fails if the device was never
    // reached.
    for (int result = reread.GetFirstDevice(read); result != XMLDeviceInfo::kNotFound && read.ID != added.ID;)
        result = reread.GetNextDevice(read);
    QCOMPARE(read.ID, added.ID);
    QCOMPARE(FixedText(read.PassWord), QByteArray("p&ss\"w<rd"));
}

void tst_DeviceDataFile::plainPasswordsAreEncipheredAtNextTick_data()
{
    QTest::addColumn<QByteArray>("dataFile");
    QTest::addColumn<QByteArray>("password");
    QTest::newRow("plain") << OneDevice("PassWord", "demo") << QByteArray("demo");
    QTest::newRow("enciphered") << OneDevice("PassWord", EncodeStoredSecret(QStringLiteral("demo")).toUtf8())
                                << QByteArray("demo");
    QTest::newRow("empty") << OneDevice("PassWord", "") << QByteArray();
    // The unfinished tag at the end makes the file damaged, so the device comes from its readable
    // part.
    QTest::newRow("plain in the readable part of a damaged file")
        << OneDevice("PassWord", "demo") + "<Device ID=" << QByteArray("demo");
}

void tst_DeviceDataFile::plainPasswordsAreEncipheredAtNextTick()
{
    QFETCH(QByteArray, dataFile);
    QFETCH(QByteArray, password);
    DataStoreFixture fixture(dataFile);
    XMLDeviceInfo file;
    QCOMPARE(file.Load(fixture.DataPath()), 0);
    // A single tick has to be enough, without the wait for a counted save. In the damaged row the
    // loaded file has been moved aside, so data.xml exists again only if this tick wrote it.
    file.RunTick();

    const QByteArray saved = fixture.DataFile();
    QVERIFY2(!saved.contains("\"demo\""), saved.constData());
    const QString stored = QString::fromUtf8(SavedDataXml(saved).Find("Device", 1)->Attribute("PassWord"));
    // An empty password stays empty and is not enciphered.
    QCOMPARE(IsEncipheredSecret(stored), !password.isEmpty());
    XMLDeviceInfo reread;
    QCOMPARE(reread.Load(fixture.DataPath()), 0);
    DEVICEINFO device;
    QCOMPARE(reread.GetFirstDevice(device), 0);
    QCOMPARE(FixedText(device.PassWord), password);
}

// Channel counts above 64 are cut to 64 and alarm inputs above 32 to 32, while a negative alarm
// count becomes 0. A corrupt value such as 2147483647 thus never reaches code that sizes something
// by it.
void tst_DeviceDataFile::storedCountsAreBounded_data()
{
    QTest::addColumn<QByteArray>("count");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("read");
    QTest::newRow("16 channels") << QByteArray("TotalChannel") << QByteArray("16") << 16;
    QTest::newRow("64 digital channels") << QByteArray("DigitChannel") << QByteArray("64") << 64;
    QTest::newRow("2147483647 channels") << QByteArray("TotalChannel") << QByteArray("2147483647") << 64;
    QTest::newRow("100000 digital channels") << QByteArray("DigitChannel") << QByteArray("100000") << 64;
    QTest::newRow("-5 alarm inputs") << QByteArray("AlarmChannel") << QByteArray("-5") << 0;
    QTest::newRow("32 alarm inputs") << QByteArray("AlarmChannel") << QByteArray("32") << 32;
    // The client follows the alarms of 32 inputs at most, as a login holds them.
    QTest::newRow("64 alarm inputs") << QByteArray("AlarmChannel") << QByteArray("64") << 32;
    QTest::newRow("2147483647 alarm inputs") << QByteArray("AlarmChannel") << QByteArray("2147483647") << 32;
}

void tst_DeviceDataFile::storedCountsAreBounded()
{
    QFETCH(QByteArray, count);
    QFETCH(QByteArray, stored);
    QFETCH(int, read);
    DataStoreFixture fixture(OneDevice(count, stored));
    XMLDeviceInfo file;
    QCOMPARE(file.Load(fixture.DataPath()), 0);
    DEVICEINFO device;
    QCOMPARE(file.GetFirstDevice(device), 0);
    // Lets a row choose the field by its attribute name. An unknown name would give 0, so the
    // names in the rows must match these keys.
    const QMap<QByteArray, int> counts{
        {"TotalChannel", device.TotalChannel}, {"DigitChannel", device.DigitChannel}, {"AlarmChannel", device.AlarmChannel}};
    QCOMPARE(counts.value(count), read);
}

void tst_DeviceDataFile::reparentedOrgMovesWithItsSubtree()
{
    DataStoreFixture fixture(kThreeLevelTree);
    XMLDeviceInfo file;
    file.Load(fixture.DataPath());
    QList<ORGINFO> orgs;
    // Collects all descendants, without organisation 0 itself, parents before their children: 2,
    // 3, 4. The indexes 0 and 2 used below rely on that order.
    file.GetChildOrgs(0, orgs, true);
    QCOMPARE(orgs.size(), 3);
    ORGINFO a = orgs.at(0);
    QCOMPARE(a.ID, 2);

    a.OrgID = 4;
    QVERIFY(file.ModifyOrg(a));
    // Below its own child it cannot go: the element stays where it is.
    ORGINFO b = orgs.at(2);
    QCOMPARE(b.ID, 4);
    b.OrgID = 3;
    // By now 4 holds 2 and 2 holds 3, so putting 4 below 3 would close a ring. ModifyOrg still
    // returns true, so its result does not tell whether the element moved.
    QVERIFY(file.ModifyOrg(b));
    file.Save();

    const SavedDataXml saved(fixture.DataFile());
    QCOMPARE(saved.Find("Org", 2)->Parent(), saved.Find("Org", 4));
    // A1 was not modified itself; it moved along inside A's element.
    QCOMPARE(saved.Find("Org", 3)->Parent(), saved.Find("Org", 2));
    QCOMPARE(saved.Find("Org", 4)->Parent(), saved.Find("Org", 0));
}

void tst_DeviceDataFile::deviceWalkSurvivesDeletionOfNextDevice()
{
    DataStoreFixture fixture(
        File(9, Org(0, 0, "Root"),
             Device(1, 0, "10.0.0.1", 80) + Device(2, 0, "10.0.0.2", 80) + Device(3, 0, "10.0.0.3", 80)));
    XMLDeviceInfo file;
    file.Load(fixture.DataPath());
    DEVICEINFO device;
    QCOMPARE(file.GetFirstDevice(device), 0);
    QCOMPARE(device.ID, 1);
    // Deletes the very device the walk would reach next. The walk must not hold on to the removed
    // element and has to carry on with device 3.
    QCOMPARE(file.DeleteDevice(2), 0);
    QCOMPARE(file.GetNextDevice(device), 0);
    QCOMPARE(device.ID, 3);
    QCOMPARE(file.GetNextDevice(device), XMLDeviceInfo::kNotFound);
}

void tst_DeviceDataFile::deviceNamesAreMatchedExactly()
{
    DataStoreFixture fixture(File(9, Org(0, 0, "Root"), Device(1, 0, "10.0.0.1", 80)));
    XMLDeviceInfo file;
    file.Load(fixture.DataPath());
    DEVICEINFO device = NewDevice(0, "10.0.0.2", 80);
    CopyFixedText(device.DevName, "Gate");
    QVERIFY(file.AddDevice(device));

    QVERIFY(file.HasDeviceName("Gate"));
    // Case, a missing last letter and a trailing blank each make a different name, so neither
    // folding nor trimming nor prefix matching may creep in.
    QVERIFY(!file.HasDeviceName("gate"));
    QVERIFY(!file.HasDeviceName("Gat"));
    QVERIFY(!file.HasDeviceName("Gate "));
}

void tst_DeviceDataFile::clearingEmptiesTheDocumentAndEndsWalks()
{
    DataStoreFixture fixture(
        File(9, Org(0, 0, "Root", Org(2, 0, "A")), Device(1, 0, "10.0.0.1", 80) + Device(2, 0, "10.0.0.2", 80)));
    XMLDeviceInfo file;
    file.Load(fixture.DataPath());
    DEVICEINFO device;
    QCOMPARE(file.GetFirstDevice(device), 0);
    ORGINFO org;
    // Starts a second walk, over the root organisations, so that both kinds are under way when the
    // document is cleared.
    QCOMPARE(file.GetRootOrg(org), 0);

    file.Clear();
    // A walk begun before Clear must end here and not step on to device 2, whose element is gone.
    QCOMPARE(file.GetNextDevice(device), XMLDeviceInfo::kNotFound);
    QCOMPARE(file.GetNextRootOrg(org), XMLDeviceInfo::kNotFound);
    QCOMPARE(file.GetFirstDevice(device), XMLDeviceInfo::kNotFound);
    QVERIFY(!file.HasDeviceAddress("10.0.0.1", 80));
    QCOMPARE(file.FindOrgIdByName("A"), -1);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include has to follow
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_DeviceDataFile)
#include "tst_devicedatafile.moc"
