// The central store: loading data.xml, device and organisation editing, the reference rule,
// the address index and the exit save.
#include "DataXmlFixture.h"
#include "FixedText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cstring>
#include <functional>
#include <thread>

// Drives the central store from a small data.xml written by a fixture, through loading, editing
// and saving. A typical test loads the store, changes devices, organisations or channel
// assignments, and then compares what the store answers with what the saved file holds. Devices
// are handed out as counted references, so each pointer obtained has to be released, and several
// tests check the exact count. Organisations, devices and assignments refer to each other by id,
// and the tests follow a change in one of them through to the others.
Q_DECLARE_METATYPE(ORGCHANNELINFO)

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_datacenter {

using namespace DataXmlText;

// Apart from compareDevice(), which calls a static function, the tests work on the one store
// instance of the process. Each therefore sets up its own DataStoreFixture before touching the
// store.
class tst_DataCenter : public QObject
{
    Q_OBJECT
private slots:
    void loadsTheRootTreeOnly();
    void duplicateDeviceIdKeepsFirstDevice();
    void loadsAssignmentsOfKnownOrgsAndDevices();
    void addDevice_data();
    void addDevice();
    void addedDeviceGetsNextIdAndIsSavedAtNextTick();
    void withoutFileOnlyAddedOrgsTakeDevices();
    void modifyDevice_data();
    void modifyDevice();
    void compareDevice_data();
    void compareDevice();
    void deviceHandedOutTwiceHoldsTwoReferences();
    void deletedDeviceStaysValidUntilReleased();
    void addressIndexFollowsDeleteAndModify();
    void deleteOrgRemovesTwoLevelSubtree();
    void deleteRootKeepsRoot();
    void reparentedOrgMovesInTree();
    void orgIdByName();
    void orgTreeDevicesListDepthFirst();
    void walksArePerThread();
    void exitSaveDropsCloudOrgsFromFileOnly();
    void channelDisplayName();
    void demoFileLoads();
    void damagedFileKeepsWhatCanBeRead_data();
    void damagedFileKeepsWhatCanBeRead();
    void deviceAddressIsACopy();
    void typedOrgFoundByName();
    void insertedAssignmentFollowsItsNeighbour_data();
    void insertedAssignmentFollowsItsNeighbour();
    void deviceAssignmentsGoFromEveryOrg();
    void assignmentWalkVisitsEachOrgOnce();
};

namespace {

// Root 0 > A 2 > A1 3 > A2 4; root > B 5; a top-level sibling 7 of the root.
const QByteArray kStoreFile =
    File(20,
         Org(0, 0, "Root", Org(2, 0, "A", Org(3, 2, "A1", Org(4, 3, "A2"))) + Org(5, 0, "B")) +
             Org(7, 0, "Sibling", Org(8, 7, "Inside")),
         Device(10, 0, "10.0.0.10", 80) + Device(11, 2, "10.0.0.11", 80) + Device(12, 3, "10.0.0.12", 80) +
             Device(13, 4, "10.0.0.13", 80) + Device(14, 5, "10.0.0.14", 80) + Device(15, 7, "10.0.0.15", 80) +
             Device(16, 0, "p2p-0123456789abcdef0123456789ab", 0, 3) + Device(17, 0, "ddns", 80, 2, "DDNS-ID-1") +
             Device(18, 0, "mac-device", 81, 0, "AA:BB"),
         Video(11, 0, 2) + Video(12, 1, 3) + Video(13, 0, 4) + Video(14, 0, 5) + Video(19, 0, 5) + Video(14, 1, 42));

// The ID is left at its default, since AddDevice() assigns it. For the DDNS kind (bIp 2) the mac
// argument carries the DDNS id.
DEVICEINFO NewDevice(int orgId, const char* address, int port, int bIp = 0, const char* mac = "")
{
    DEVICEINFO device;
    device.OrgID = orgId;
    device.Port = port;
    device.bIp = bIp;
    CopyFixedText(device.Adress, address);
    CopyFixedText(device.MAC, mac);
    return device;
}

QByteArray IpPortText(const DEVICEINFO& device)
{
    return FixedText(device.Adress) + ':' + QByteArray::number(device.Port);
}

// Every device of the walk comes with a reference of its own. It is released only after the id has
// been read, and a missing Release() would upset the tests that compare RefCount. The call also
// moves the calling thread's walk.
QList<int> DeviceIds(CDataCenter* store)
{
    QList<int> ids;
    for (DEVICEINFO* device = store->GetFirstDevice(); device; device = store->GetNextDevice()) {
        ids << device->ID;
        device->Release();
    }
    return ids;
}

// The "Video" elements of a saved data file, in document order, as {device, organisation,
// channel}.
QList<ORGCHANNELINFO> SavedVideos(const QByteArray& file)
{
    tinyxml2::XMLDocument doc;
    doc.Parse(file.constData(), static_cast<size_t>(file.size()));
    QList<ORGCHANNELINFO> videos;
    // A std::function is used because the lambda has to call itself. It handles an element before
    // its children and these before the next sibling, which is document order. An element without
    // children passes null and ends that branch, and an empty document gives an empty list.
    const std::function<void(const tinyxml2::XMLElement*)> walk = [&](const tinyxml2::XMLElement* from) {
        for (const tinyxml2::XMLElement* e = from; e; e = e->NextSiblingElement()) {
            if (std::strcmp(e->Name(), "Video") == 0)
                videos.append({e->IntAttribute("ID"), e->IntAttribute("OrgID"), e->IntAttribute("ChannelNo")});
            walk(e->FirstChildElement());
        }
    };
    walk(doc.RootElement());
    return videos;
}

} // namespace

void tst_DataCenter::loadsTheRootTreeOnly()
{
    DataStoreFixture fixture(kStoreFile);
    CDataCenter* store = fixture.LoadStore();

    ORGINFO org;
    QCOMPARE(store->GetOrg(0, &org), 0);
    QCOMPARE(org.Children, QList<int>({2, 5}));
    QCOMPARE(store->GetOrg(3, &org), 0);
    QCOMPARE(org.Children, QList<int>({4}));
    QCOMPARE(QByteArray(org.OrgName), QByteArray("A1"));
    // Organisations 7 and 8 stand beside the root, not under it, and are not stored.
    QCOMPARE(store->GetOrg(7, &org), -1);
    QCOMPARE(store->GetOrg(8, &org), -1);
    // The sibling's device loads all the same.
    DEVICEINFO* device = store->GetDevice(15);
    QVERIFY(device);
    // One reference belongs to the store and one to this GetDevice() call.
    QCOMPARE(device->RefCount.load(), 2);
    device->Release();
}

void tst_DataCenter::duplicateDeviceIdKeepsFirstDevice()
{
    DataStoreFixture fixture(File(5, Org(0, 0, "Root"), Device(1, 0, "first", 80) + Device(1, 0, "second", 81)));
    CDataCenter* store = fixture.LoadStore();
    DEVICEINFO* device = store->GetDevice(1);
    QVERIFY(device);
    QCOMPARE(FixedText(device->Adress), QByteArray("first"));
    device->Release();
    QCOMPARE(DeviceIds(store), QList<int>({1}));
    // 0 means that no device has this address: the dropped duplicate must not leave its address in
    // the index either.
    QCOMPARE(store->GetDeviceIdByAddress(QStringLiteral("second")), 0);
}

void tst_DataCenter::loadsAssignmentsOfKnownOrgsAndDevices()
{
    DataStoreFixture fixture(kStoreFile);
    CDataCenter* store = fixture.LoadStore();
    // The orders differ: Video(12, 1, 3) in the file text is device, channel, organisation, while
    // ORGCHANNELINFO lists device, organisation, channel.
    QCOMPARE(store->GetOrgChannels(3), QList<ORGCHANNELINFO>({{12, 3, 1}}));
    // Device 19 and organisation 42 are not stored.
    QCOMPARE(store->GetOrgChannels(5), QList<ORGCHANNELINFO>({{14, 5, 0}}));
    QVERIFY(store->GetOrgChannels(42).isEmpty());
}

// The result column counts only for rows that add nothing: 0 when the device is already there, -1
// when the organisation is not stored. Rows that add a device expect the new id instead.
void tst_DataCenter::addDevice_data()
{
    QTest::addColumn<int>("orgId");
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("bIp");
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<bool>("added");
    QTest::addColumn<int>("result");
    QTest::newRow("new address") << 2 << QByteArray("10.0.0.99") << 80 << 0 << QByteArray() << true << 0;
    QTest::newRow("unknown organisation") << 42 << QByteArray("10.0.0.99") << 80 << 0 << QByteArray() << false << -1;
    QTest::newRow("sibling's organisation") << 7 << QByteArray("10.0.0.99") << 80 << 0 << QByteArray() << false << -1;
    QTest::newRow("same address and port") << 2 << QByteArray("10.0.0.11") << 80 << 0 << QByteArray() << false << 0;
    QTest::newRow("same address, other port") << 2 << QByteArray("10.0.0.11") << 81 << 0 << QByteArray() << true << 0;
    QTest::newRow("same MAC as a device in the file")
        << 2 << QByteArray("10.0.0.99") << 80 << 0 << QByteArray("AA:BB") << false << 0;
    // A DDNS device is recognised by its id alone, so a taken address and port do not matter here,
    // and in the next row a free address does not help.
    QTest::newRow("DDNS: new id, taken address and port")
        << 2 << QByteArray("10.0.0.11") << 80 << 2 << QByteArray("DDNS-NEW") << true << 0;
    QTest::newRow("DDNS: taken id") << 2 << QByteArray("10.0.0.99") << 80 << 2 << QByteArray("DDNS-ID-1") << false << 0;
}

void tst_DataCenter::addDevice()
{
    QFETCH(int, orgId);
    QFETCH(QByteArray, address);
    QFETCH(int, port);
    QFETCH(int, bIp);
    QFETCH(QByteArray, mac);
    QFETCH(bool, added);
    QFETCH(int, result);
    DataStoreFixture fixture(kStoreFile);
    CDataCenter* store = fixture.LoadStore();
    const int devicesBefore = DeviceIds(store).size();

    DEVICEINFO device = NewDevice(orgId, address.constData(), port, bIp, mac.constData());
    const int answer = store->AddDevice(&device);

    if (added) {
        // The file's id counter stands at 20, so that is the next id. It is returned and also
        // written into the caller's record.
        QCOMPARE(answer, 20);
        QCOMPARE(device.ID, 20);
        DEVICEINFO* stored = store->GetDevice(20);
        QVERIFY(stored);
        QCOMPARE(stored->RefCount.load(), 2);
        QCOMPARE(FixedText(stored->Adress), address);
        stored->Release();
    } else {
        QCOMPARE(answer, result);
        QCOMPARE(DeviceIds(store).size(), devicesBefore);
    }
    // Saving by hand lets the file be checked at once instead of waiting for the save thread.
    store->SaveDeviceFile();
    QCOMPARE(SavedDataXml(fixture.DataFile()).Count("Device"), devicesBefore + (added ? 1 : 0));
}

void tst_DataCenter::addedDeviceGetsNextIdAndIsSavedAtNextTick()
{
    DataStoreFixture fixture(kStoreFile);
    CDataCenter* store = CDataCenter::GetInstance();
    // The period has to be set before loading, which is why this test does not go through
    // LoadStore(). At one millisecond the save thread gets to the change quickly.
    store->DeviceFile().SetTickPeriod(std::chrono::milliseconds(1));
    store->LoadAll();
    DEVICEINFO device = NewDevice(0, "127.0.0.1", 9001);
    QCOMPARE(store->AddDevice(&device), 20);
    QCOMPARE(store->GetDeviceIdByAddress(QStringLiteral("127.0.0.1")), 20);
    // Nothing here asks for a save, so the check is repeated until the background save has written
    // the device or the time limit of QTRY_VERIFY runs out.
    QTRY_VERIFY(SavedDataXml(fixture.DataFile()).Find("Device", 20));
    QCOMPARE(SavedDataXml(fixture.DataFile()).GlobalId(), 21);
}

void tst_DataCenter::withoutFileOnlyAddedOrgsTakeDevices()
{
    DataStoreFixture fixture;
    CDataCenter* store = fixture.LoadStore();
    DEVICEINFO device = NewDevice(0, "127.0.0.1", 9001);
    // Without a file there is no organisation 0 that could take a device, so even the root's id is
    // refused.
    QCOMPARE(store->AddDevice(&device), -1);

    ORGINFO org;
    CopyFixedText(org.OrgName, "Added");
    QCOMPARE(store->AddOrg(&org), 1);
    device.OrgID = 1;
    // Organisations and devices draw their ids from one counter: the group got 1, the device gets
    // 2, and 3 is saved as the next.
    QCOMPARE(store->AddDevice(&device), 2);
    QCOMPARE(store->SaveOnExit(), 0);
    const SavedDataXml saved(fixture.DataFile());
    QCOMPARE(saved.GlobalId(), 3);
    QVERIFY(saved.Find("Device", 2));
}

void tst_DataCenter::modifyDevice_data()
{
    QTest::addColumn<int>("deviceId");
    QTest::addColumn<int>("bIp");
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<int>("result");
    QTest::newRow("new port") << 10 << 0 << QByteArray("10.0.0.10") << 8080 << QByteArray() << 0;
    QTest::newRow("address and port of another IP device")
        << 10 << 0 << QByteArray("10.0.0.11") << 80 << QByteArray() << -1;
    QTest::newRow("host name taking an IP device's address")
        << 10 << 1 << QByteArray("10.0.0.11") << 80 << QByteArray() << -1;
    // An address clash counts only between devices of comparable kinds: an IP device may carry the
    // text and port of a P2P device.
    QTest::newRow("address and port of a P2P device")
        << 10 << 0 << QByteArray("p2p-0123456789abcdef0123456789ab") << 0 << QByteArray() << 0;
    // The stored id is exactly 32 characters long. The new one differs only in the "XYZ" behind
    // them, which the comparison does not reach, so it counts as taken.
    QTest::newRow("P2P id of another P2P device (first 32 characters)")
        << 10 << 3 << QByteArray("p2p-0123456789abcdef0123456789abXYZ") << 0 << QByteArray() << -1;
    QTest::newRow("DDNS id of another DDNS device") << 10 << 2 << QByteArray("x") << 1 << QByteArray("DDNS-ID-1") << -1;
    QTest::newRow("own address unchanged") << 11 << 0 << QByteArray("10.0.0.11") << 80 << QByteArray() << 0;
    QTest::newRow("unknown device") << 77 << 0 << QByteArray("10.0.0.77") << 80 << QByteArray() << -1;
}

void tst_DataCenter::modifyDevice()
{
    QFETCH(int, deviceId);
    QFETCH(int, bIp);
    QFETCH(QByteArray, address);
    QFETCH(int, port);
    QFETCH(QByteArray, mac);
    QFETCH(int, result);
    DataStoreFixture fixture(kStoreFile);
    CDataCenter* store = fixture.LoadStore();
    // The reference is taken before the change, so the checks below see whether the stored record
    // itself was updated. It is null for the unknown device 77.
    DEVICEINFO* stored = store->GetDevice(deviceId);
    const QByteArray before = fixture.DataFile();

    DEVICEINFO changed = NewDevice(2, address.constData(), port, bIp, mac.constData());
    changed.ID = deviceId;
    QCOMPARE(store->ModifyDevice(deviceId, &changed), result);

    // For an unknown device only the return value can be checked, and there is nothing to release.
    if (!stored)
        return;
    if (result == 0) {
        QCOMPARE(stored->Port, port);
        QCOMPARE(stored->OrgID, 2);
        // Still the store's reference and the test's: the record was changed in place, not
        // exchanged for a new one.
        QCOMPARE(stored->RefCount.load(), 2);
        // Written at once, without waiting for the save thread.
        const SavedDataXml saved(fixture.DataFile());
        const tinyxml2::XMLElement* element = saved.Find("Device", deviceId);
        QCOMPARE(element->IntAttribute("Port"), port);
        QCOMPARE(QByteArray(element->Attribute("Adress")), address);
    } else {
        // The refused rows for stored devices all use device 10, so its values from the file can
        // be written out here.
        QCOMPARE(stored->OrgID, 0);
        QCOMPARE(FixedText(stored->Adress), QByteArray("10.0.0.10"));
        // A refused change must not touch the file at all, so the raw bytes are compared.
        QCOMPARE(fixture.DataFile(), before);
    }
    stored->Release();
}

// The result is 2 for a changed factory, 1 for a change that matters for the device's address kind
// and 0 for the rest. The same field can count for one kind and not for another: a new port gives
// 1 for IP, but 0 for DDNS and P2P.
void tst_DataCenter::compareDevice_data()
{
    QTest::addColumn<int>("bIp");
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<int>("result");
    QTest::newRow("nothing") << 0 << QByteArray() << 0;
    QTest::newRow("factory") << 0 << QByteArray("DevFac") << 2;
    QTest::newRow("IP: port") << 0 << QByteArray("Port") << 1;
    QTest::newRow("IP: MAC only") << 0 << QByteArray("MAC") << 0;
    QTest::newRow("DDNS: MAC") << 2 << QByteArray("MAC") << 1;
    QTest::newRow("DDNS: port") << 2 << QByteArray("Port") << 0;
    QTest::newRow("P2P: address") << 3 << QByteArray("Adress") << 1;
    QTest::newRow("P2P: port") << 3 << QByteArray("Port") << 0;
    QTest::newRow("cloud: password") << 9 << QByteArray("PassWord") << 1;
    QTest::newRow("address kind") << 0 << QByteArray("bIp") << 1;
    QTest::newRow("name") << 0 << QByteArray("DevName") << 0;
}

void tst_DataCenter::compareDevice()
{
    QFETCH(int, bIp);
    QFETCH(QByteArray, field);
    QFETCH(int, result);
    const DEVICEINFO before = NewDevice(0, "10.0.0.1", 80, bIp, "MAC-1");
    // Both records start out equal and one field is changed at most. The empty field name of the
    // first row matches no branch, so that row compares equal records.
    DEVICEINFO after(before);
    if (field == "DevFac")
        after.DevFac = 4;
    else if (field == "Port")
        after.Port = 81;
    else if (field == "MAC")
        CopyFixedText(after.MAC, "MAC-2");
    else if (field == "Adress")
        CopyFixedText(after.Adress, "10.0.0.2");
    else if (field == "PassWord")
        CopyFixedText(after.PassWord, "changed");
    else if (field == "bIp")
        after.bIp = 1;
    else if (field == "DevName")
        CopyFixedText(after.DevName, "renamed");
    QCOMPARE(CDataCenter::CompareDevice(before, after), result);
}

void tst_DataCenter::deviceHandedOutTwiceHoldsTwoReferences()
{
    DataStoreFixture fixture(kStoreFile);
    CDataCenter* store = fixture.LoadStore();
    DEVICEINFO* first = store->GetDevice(10);
    DEVICEINFO* second = store->GetDevice(10);
    QCOMPARE(first, second);
    // Three references: the store's and one for each GetDevice(), although both calls gave the
    // same pointer.
    QCOMPARE(first->RefCount.load(), 3);
    // Release() returns the count that is left. After the second one the store's own reference
    // remains, so the device can be fetched again.
    QCOMPARE(first->Release(), 2);
    QCOMPARE(second->Release(), 1);
    DEVICEINFO* again = store->GetDevice(10);
    QCOMPARE(again, first);
    again->Release();
}

void tst_DataCenter::deletedDeviceStaysValidUntilReleased()
{
    DataStoreFixture fixture(kStoreFile);
    CDataCenter* store = fixture.LoadStore();
    store->SetDeviceStatus(10, 2);
    DEVICEINFO* held = store->GetDevice(10);

    // Deleting takes the device out of the store and drops the store's reference. The count falls
    // from 2 to 1 and the record stays readable through the pointer still held.
    store->DeleteDevice(10);

    QCOMPARE(store->GetDevice(10), nullptr);
    QCOMPARE(store->GetDeviceStatus(10), 0);
    QCOMPARE(held->RefCount.load(), 1);
    QCOMPARE(FixedText(held->Adress), QByteArray("10.0.0.10"));
    // The tree item is cleared, so a holder of the record cannot reach an entry of the tree
    // through a device that is no longer in it.
    QCOMPARE(held->TreeItem, nullptr);
    // This was the last reference, so the pointer may not be used after it.
    QCOMPARE(held->Release(), 0);
    store->SaveDeviceFile();
    QVERIFY(!SavedDataXml(fixture.DataFile()).Find("Device", 10));
}

void tst_DataCenter::addressIndexFollowsDeleteAndModify()
{
    DataStoreFixture fixture(File(
        9, Org(0, 0, "Root"), Device(1, 0, "shared", 80) + Device(2, 0, "shared", 81) + Device(3, 0, "single", 80)));
    CDataCenter* store = fixture.LoadStore();
    // Two devices share the address on different ports, and the index answers with the first.
    QCOMPARE(store->GetDeviceIdByAddress(QStringLiteral("shared")), 1);

    store->DeleteDevice(1);
    // Deleting the first must not take the address out of the index while another device still
    // uses it.
    QCOMPARE(store->GetDeviceIdByAddress(QStringLiteral("shared")), 2);

    DEVICEINFO moved = NewDevice(0, "elsewhere", 80);
    QCOMPARE(store->ModifyDevice(3, &moved), 0);
    // A modified device has to leave its old address as well as enter the new one, or lookups
    // would still lead to it.
    QCOMPARE(store->GetDeviceIdByAddress(QStringLiteral("single")), 0);
    QCOMPARE(store->GetDeviceIdByAddress(QStringLiteral("elsewhere")), 3);
}

void tst_DataCenter::deleteOrgRemovesTwoLevelSubtree()
{
    DataStoreFixture fixture(kStoreFile);
    CDataCenter* store = fixture.LoadStore();
    store->SetDeviceStatus(12, 2);

    // Group 2 holds 3, which holds 4, so the deletion has to go down two levels and take devices
    // 11, 12 and 13 along, with their states and assignments.
    QCOMPARE(store->DeleteOrg(2, true), 0);

    ORGINFO org;
    for (int orgId : {2, 3, 4})
        QCOMPARE(store->GetOrg(orgId, &org), -1);
    QCOMPARE(store->GetOrg(0, &org), 0);
    QCOMPARE(org.Children, QList<int>({5}));
    for (int deviceId : {11, 12, 13})
        QCOMPARE(store->GetDevice(deviceId), nullptr);
    QCOMPARE(store->GetDeviceStatus(12), 0);
    QCOMPARE(DeviceIds(store), QList<int>({10, 14, 15, 16, 17, 18}));
    for (int orgId : {2, 3, 4})
        QVERIFY(store->GetOrgChannels(orgId).isEmpty());

    store->SaveDeviceFile();
    const SavedDataXml saved(fixture.DataFile());
    for (int orgId : {2, 3, 4})
        QVERIFY(!saved.Find("Org", orgId));
    for (int deviceId : {11, 12, 13})
        QVERIFY(!saved.Find("Device", deviceId));
    // Six assignments were in the file and those of groups 2, 3 and 4 are gone. The three left are
    // 14 in group 5, 19 in group 5 and 14 in group 42; the last two are not loaded, but they stay
    // in the file.
    QCOMPARE(saved.Count("Video"), 3);
    QVERIFY(saved.Find("Video", 14));
}

void tst_DataCenter::deleteRootKeepsRoot()
{
    DataStoreFixture fixture(kStoreFile);
    CDataCenter* store = fixture.LoadStore();

    // For the root, deleting means emptying: its groups and their devices go, and the root itself
    // stays so that the tree keeps its top.
    store->DeleteOrg(0, true);

    ORGINFO root;
    QCOMPARE(store->GetOrg(0, &root), 0);
    QVERIFY(root.Children.isEmpty());
    QCOMPARE(store->GetOrg(5, &root), -1);
    // Device 15 belongs to the sibling organisation 7, outside the root's tree, so it is the one
    // that remains.
    QCOMPARE(DeviceIds(store), QList<int>({15}));
    store->SaveDeviceFile();
    const SavedDataXml saved(fixture.DataFile());
    QVERIFY(saved.Find("Org", 0));
    QVERIFY(!saved.Find("Org", 0)->FirstChildElement("Org"));
    // The sibling was never stored, yet a save keeps its element: what the store does not load is
    // not removed from the file.
    QVERIFY(saved.Find("Org", 7));
}

void tst_DataCenter::reparentedOrgMovesInTree()
{
    DataStoreFixture fixture(kStoreFile);
    CDataCenter* store = fixture.LoadStore();
    ORGINFO a;
    store->GetOrg(2, &a);

    // In an ORGINFO, ID is the group itself and OrgID its parent, so this moves group 2 from the
    // root to group 5. Both child lists have to follow.
    a.OrgID = 5;
    QCOMPARE(store->ModifyOrg(a), 0);
    ORGINFO org;
    store->GetOrg(0, &org);
    QCOMPARE(org.Children, QList<int>({5}));
    store->GetOrg(5, &org);
    QCOMPARE(org.Children, QList<int>({2}));

    // A group never goes below its own descendant.
    ORGINFO b;
    store->GetOrg(5, &b);
    // The tree now runs 5 > 2 > 3 > 4, so putting 5 under 4 would close a ring cut off from the
    // root. Its parent stays 0.
    b.OrgID = 4;
    store->ModifyOrg(b);
    store->GetOrg(5, &org);
    QCOMPARE(org.OrgID, 0);

    // What is in memory is what the next run reads back.
    CDataCenter::ReleaseInstance();
    // With the instance released, this load builds a new store from the file, so the move must
    // have been saved by then.
    store = fixture.LoadStore();
    store->GetOrg(5, &org);
    QCOMPARE(org.Children, QList<int>({2}));
    store->GetOrg(2, &org);
    QCOMPARE(org.OrgID, 5);
}

void tst_DataCenter::orgIdByName()
{
    DataStoreFixture fixture(kStoreFile);
    CDataCenter* store = fixture.LoadStore();
    QCOMPARE(store->GetOrgIdByName("A1"), 3);
    QCOMPARE(store->GetOrgIdByName("Root"), 0);
    // 0 is the root's id and also the answer for an unknown name, so a caller cannot tell the two
    // apart from the result alone.
    QCOMPARE(store->GetOrgIdByName("nobody"), 0);
    QCOMPARE(store->GetOrgIdByName("Sibling"), 0);
}

void tst_DataCenter::orgTreeDevicesListDepthFirst()
{
    DataStoreFixture fixture(kStoreFile);
    CDataCenter* store = fixture.LoadStore();
    store->SetDeviceStatus(12, 2);
    QList<DEVSTATUSINFO> devices;
    QCOMPARE(store->GetOrgTreeDevices(2, devices), 0);
    QList<int> ids;
    for (const DEVSTATUSINFO& entry : devices)
        ids << entry.nDevId;
    // Group 2 comes first with device 11, then its child 3 with 12, then 4 with 13. Each entry
    // names the group the device is directly in, so the second has organisation 3.
    QCOMPARE(ids, QList<int>({11, 12, 13}));
    QCOMPARE(devices.at(1).nOrgId, 3);
    QCOMPARE(devices.at(1).nStatus, 2);
    QCOMPARE(store->GetOrgTreeDevices(7, devices), -1);
    QList<int> deviceIds;
    QCOMPARE(store->GetOrgDeviceIds(5, deviceIds), 0);
    QCOMPARE(deviceIds, QList<int>({14}));
    QCOMPARE(store->GetOrgDeviceIds(42, deviceIds), -1);
}

void tst_DataCenter::walksArePerThread()
{
    DataStoreFixture fixture(kStoreFile);
    CDataCenter* store = fixture.LoadStore();
    DEVICEINFO* mine = store->GetFirstDevice();
    QCOMPARE(mine->ID, 10);
    mine->Release();

    QList<int> otherWalk;
    // The second thread walks the whole list while this one stands on device 10. The join comes
    // before the result is read, so the list is not shared between running threads.
    std::thread other([&] { otherWalk = DeviceIds(store); });
    other.join();

    QCOMPARE(otherWalk.size(), 9);
    DEVICEINFO* next = store->GetNextDevice();
    // With one position for all threads, the other walk would have run this one to its end; it
    // goes on with 11 instead.
    QCOMPARE(next->ID, 11);
    next->Release();
    // Deleting the device a walk stands on does not end the walk.
    store->DeleteDevice(11);
    next = store->GetNextDevice();
    QCOMPARE(next->ID, 12);
    next->Release();
}

void tst_DataCenter::exitSaveDropsCloudOrgsFromFileOnly()
{
    DataStoreFixture fixture(
        File(9, Org(0, 0, "Root", Org(2, 0, "Cloud account") + Org(3, 0, "Mixed")),
             Device(1, 2, "cloud-a", 34567, 9) + Device(2, 3, "cloud-b", 34567, 16) + Device(3, 3, "10.0.0.3", 80)));
    CDataCenter* store = fixture.LoadStore();
    // The exit save goes by these two ids, which a load from the fixture's file does not set, so
    // the test names the cloud groups itself.
    store->m_nDanaleOrgId = 2;
    store->m_nAliOrgId = 3;

    QCOMPARE(store->SaveOnExit(), 0);

    const SavedDataXml saved(fixture.DataFile());
    // Group 2 holds nothing but a cloud device, so both are left out of the file. Group 3 also
    // holds an ordinary IP device and has to stay.
    QVERIFY(!saved.Find("Org", 2));
    QVERIFY(!saved.Find("Device", 1));
    QVERIFY2(saved.Find("Org", 3), "a group holding an operator's device is kept");
    ORGINFO org;
    // The store in memory is not changed by the exit save: group and device can still be fetched.
    QCOMPARE(store->GetOrg(2, &org), 0);
    DEVICEINFO* kept = store->GetDevice(1);
    QVERIFY(kept);
    kept->Release();
}

void tst_DataCenter::channelDisplayName()
{
    QByteArray unnamed = Device(2, 0, "10.0.0.2", 80);
    // The fixture names each device after its id; blanking the name here brings out the fallback
    // to the address.
    unnamed.replace("DevName=\"dev2\"", "DevName=\"\"");
    DataStoreFixture fixture(File(9, Org(0, 0, "Root"), Device(1, 0, "10.0.0.1", 80) + unnamed));
    CDataCenter* store = fixture.LoadStore();
    VG_CHANNELNAME_CFG names = {};
    CopyFixedText(names.channels[1].szName, "Gate");
    store->SetChannelNameCfg(1, &names);

    QCOMPARE(store->GetChannelDisplayName(1, 1), QStringLiteral("dev1:Gate"));
    // Channel 0 of device 2 was given no name, so the expected text takes whatever
    // GetChannelName() answers and does not fix its wording.
    QCOMPARE(store->GetChannelDisplayName(2, 0), QStringLiteral("10.0.0.2:%1").arg(store->GetChannelName(2, 0)));
    QCOMPARE(store->GetChannelDisplayName(3, 0), QString());
}

void tst_DataCenter::demoFileLoads()
{
    // The path comes from the environment, so without WELO_SOURCE_DIR set to the source tree the
    // open below fails and the test ends there.
    QFile demo(qEnvironmentVariable("WELO_SOURCE_DIR") + QStringLiteral("/resources/Organization/data.xml"));
    QVERIFY(demo.open(QIODevice::ReadOnly));
    DataStoreFixture fixture(demo.readAll());
    CDataCenter* store = fixture.LoadStore();

    QStringList endpoints;
    for (DEVICEINFO* device = store->GetFirstDevice(); device; device = store->GetNextDevice()) {
        endpoints << QString::fromUtf8(IpPortText(*device)) + QLatin1Char(' ') +
                         QString::fromUtf8(FixedText(device->UserName)) + QLatin1Char('/') +
                         QString::fromUtf8(FixedText(device->PassWord));
        device->Release();
    }
    // The demo devices are the ones the simulator serves on 127.0.0.1 for the demo run; those on
    // other addresses are left for a LAN search to find.
    QFile simulatorConfig(qEnvironmentVariable("WELO_SOURCE_DIR") +
                          QStringLiteral("/resources/DeviceSim/devicesim.json"));
    QVERIFY(simulatorConfig.open(QIODevice::ReadOnly));
    QStringList simulated;
    const QJsonArray devices = QJsonDocument::fromJson(simulatorConfig.readAll()).object().value("devices").toArray();
    for (const QJsonValue& device : devices) {
        const QJsonObject d = device.toObject();
        if (d.contains("address"))
            continue;
        simulated << QStringLiteral("127.0.0.1:%1 %2/%3")
                         .arg(d.value("port").toInt())
                         .arg(d.value("user").toString(), d.value("password").toString());
    }
    // The lists are compared in order, so a device added to one of the two files needs its
    // counterpart at the same place in the other.
    QCOMPARE(endpoints, simulated);
    ORGINFO root;
    QCOMPARE(store->GetOrg(0, &root), 0);
    QCOMPARE(root.Children.size(), 1);
    DEVICEINFO device = NewDevice(0, "127.0.0.1", 9005);
    // The demo file uses ids 1 to 4 for devices and 5 for its group, so the next free id is 6.
    QCOMPARE(store->AddDevice(&device), 6);
}

void tst_DataCenter::deviceAddressIsACopy()
{
    DataStoreFixture fixture(kStoreFile);
    CDataCenter* store = fixture.LoadStore();
    const QByteArray address = store->GetDeviceAddress(12);
    QCOMPARE(address, QByteArray("10.0.0.12"));
    store->DeleteDevice(12);
    // The text has to outlive its device: callers may keep it without holding a reference.
    QCOMPARE(address, QByteArray("10.0.0.12"));
    QCOMPARE(store->GetDeviceAddress(12), QByteArray());
}

void tst_DataCenter::typedOrgFoundByName()
{
    DataStoreFixture fixture(kStoreFile);
    CDataCenter* store = fixture.LoadStore();
    ORGINFO cloud;
    CopyFixedText(cloud.OrgName, "Cloud");
    cloud.OrgType = 1;
    const int cloudId = store->AddOrg(&cloud);
    QVERIFY(cloudId > 0);

    ORGINFO wanted;
    CopyFixedText(wanted.OrgName, "Cloud");
    // The search goes by name, and the id is filled into the record passed in. Without a match
    // that record keeps its ID of 0.
    QVERIFY(store->FindTypedOrg(wanted));
    QCOMPARE(wanted.ID, cloudId);
    // An ordinary group of that name is not a typed one.
    ORGINFO plain;
    CopyFixedText(plain.OrgName, "A1");
    QVERIFY(!store->FindTypedOrg(plain));
    QCOMPARE(plain.ID, 0);
}

void tst_DataCenter::insertedAssignmentFollowsItsNeighbour_data()
{
    // ORGCHANNELINFO can be a column type only because it is declared as a metatype at the top,
    // outside the namespace.
    QTest::addColumn<ORGCHANNELINFO>("neighbour");
    QTest::addColumn<QList<ORGCHANNELINFO>>("orgList");
    QTest::addColumn<QList<ORGCHANNELINFO>>("fileOrder");
    const ORGCHANNELINFO first{11, 2, 0};
    const ORGCHANNELINFO second{11, 2, 1};
    const ORGCHANNELINFO added{11, 2, 2};
    QTest::newRow("after the first") << first << QList<ORGCHANNELINFO>{first, added, second}
                                     << QList<ORGCHANNELINFO>{first, added, second};
    QTest::newRow("after the last") << second << QList<ORGCHANNELINFO>{first, second, added}
                                    << QList<ORGCHANNELINFO>{first, second, added};
    // No assignment has device -1, so this neighbour is never found and the new entry goes to the
    // front of the group.
    QTest::newRow("no neighbour: first") << ORGCHANNELINFO{-1, 2, 0} << QList<ORGCHANNELINFO>{added, first, second}
                                         << QList<ORGCHANNELINFO>{added, first, second};
}

void tst_DataCenter::insertedAssignmentFollowsItsNeighbour()
{
    QFETCH(ORGCHANNELINFO, neighbour);
    QFETCH(QList<ORGCHANNELINFO>, orgList);
    QFETCH(QList<ORGCHANNELINFO>, fileOrder);
    DataStoreFixture fixture(File(20, Org(0, 0, "Root", Org(2, 0, "A")), Device(11, 2, "10.0.0.11", 80),
                                  Video(11, 0, 2) + Video(11, 1, 2)));
    CDataCenter* store = fixture.LoadStore();
    QCOMPARE(store->InsertOrgChannel({11, 2, 2}, neighbour), 0);
    QCOMPARE(store->GetOrgChannels(2), orgList);
    QCOMPARE(store->SaveDeviceFile(), 0);
    // The order is checked in the file too, since the next start takes it from there.
    QCOMPARE(SavedVideos(fixture.DataFile()), fileOrder);
    // The same assignment again, or one of an organisation that is not stored, is refused.
    QCOMPARE(store->InsertOrgChannel({11, 2, 2}, neighbour), -1);
    QCOMPARE(store->InsertOrgChannel({11, 42, 0}, neighbour), -1);
}

void tst_DataCenter::deviceAssignmentsGoFromEveryOrg()
{
    DataStoreFixture fixture(kStoreFile);
    CDataCenter* store = fixture.LoadStore();
    // Device 14 is already in group 5 from the file. Now it is in 3 as well, and device 12 joins
    // group 5, so each of the two groups mixes both devices.
    QCOMPARE(store->AddOrgChannel({14, 3, 2}), 0);
    QCOMPARE(store->AddOrgChannel({12, 5, 0}), 0);

    // Only device 14's entries may go: group 3 keeps channel 1 of device 12 and group 5 keeps its
    // channel 0.
    store->DeleteDeviceOrgChannels(14);
    QCOMPARE(store->GetOrgChannels(3), QList<ORGCHANNELINFO>({{12, 3, 1}}));
    QCOMPARE(store->GetOrgChannels(5), QList<ORGCHANNELINFO>({{12, 5, 0}}));
    QCOMPARE(store->SaveDeviceFile(), 0);
    // The file also assigns device 14 to organisation 42, which is not stored. That entry may
    // stay, so the check lets it pass.
    for (const ORGCHANNELINFO& video : SavedVideos(fixture.DataFile()))
        QVERIFY(video.ID != 14 || video.OrgID == 42);
}

void tst_DataCenter::assignmentWalkVisitsEachOrgOnce()
{
    DataStoreFixture fixture(kStoreFile);
    CDataCenter* store = fixture.LoadStore();
    QMap<int, QList<ORGCHANNELINFO>> seen;
    int orgId = -1;
    QList<ORGCHANNELINFO> channels;
    for (int result = store->GetFirstOrgChannels(&orgId, channels); result == 0;
         result = store->GetNextOrgChannels(&orgId, channels)) {
        // The walk hands out one list per organisation, so an id seen twice would mean that it was
        // split or repeated.
        QVERIFY(!seen.contains(orgId));
        seen.insert(orgId, channels);
    }
    // A QMap sorts its keys, so this checks which organisations were visited but not in what
    // order.
    QCOMPARE(seen.keys(), QList<int>({2, 3, 4, 5}));
    QCOMPARE(seen.value(3), QList<ORGCHANNELINFO>({{12, 3, 1}}));
    QCOMPARE(store->GetNextOrgChannels(&orgId, channels), -1);

    // Without assignments the walk ends at once.
    store->DeleteOrgChannels(2);
    store->DeleteOrgChannels(3);
    store->DeleteOrgChannels(4);
    store->DeleteOrgChannels(5);
    // An organisation whose assignments are all gone is not visited with an empty list; it drops
    // out of the walk.
    QCOMPARE(store->GetFirstOrgChannels(&orgId, channels), -1);
}

QTEST_GUILESS_MAIN(tst_DataCenter)
void tst_DataCenter::damagedFileKeepsWhatCanBeRead_data()
{
    // The cuts are byte positions in the demo file, so editing that file can move them into
    // another element and change what the rows expect.
    QTest::addColumn<int>("cut_bytes");
    QTest::addColumn<QList<int>>("devices");
    QTest::addColumn<QList<int>>("groups");
    // The demo file: root 0 holding group 5, then devices 1 to 4.
    QTest::newRow("cut inside the third device") << 700 << QList<int>{1, 2} << QList<int>{0, 5};
    QTest::newRow("cut inside the first device") << 300 << QList<int>{} << QList<int>{0, 5};
    // Even with the root's own tag unreadable, the store has to come up with a root 0, or no
    // device could be added afterwards.
    QTest::newRow("cut inside the root's tag") << 80 << QList<int>{} << QList<int>{0};
    QTest::newRow("nothing but the declaration") << 30 << QList<int>{} << QList<int>{0};
}

void tst_DataCenter::damagedFileKeepsWhatCanBeRead()
{
    QFETCH(int, cut_bytes);
    QFETCH(QList<int>, devices);
    QFETCH(QList<int>, groups);
    QFile demo(qEnvironmentVariable("WELO_SOURCE_DIR") + QStringLiteral("/resources/Organization/data.xml"));
    QVERIFY(demo.open(QIODevice::ReadOnly));
    const QByteArray damaged = demo.readAll().left(cut_bytes);
    DataStoreFixture fixture(damaged);
    CDataCenter* store = fixture.LoadStore();

    // The store puts the unreadable file aside under a name starting with the data path and
    // ".corrupt-". Its bytes must be exactly those found, so nothing is lost when the next save
    // writes the data file.
    const QString keptAs = store->DeviceFileSetAside();
    QVERIFY(keptAs.startsWith(fixture.DataPath() + QStringLiteral(".corrupt-")));
    QFile kept(keptAs);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), damaged);
    QCOMPARE(DeviceIds(store), devices);
    QList<int> orgs;
    // 0 and 5 are the only groups in the demo file. Asking in this order gives the list the order
    // used in the rows.
    for (int id : {0, 5}) {
        ORGINFO org;
        if (store->GetOrg(id, &org) == 0)
            orgs << id;
    }
    QCOMPARE(orgs, groups);

    // Adding works again, with an id no kept device has.
    DEVICEINFO added = NewDevice(0, "10.0.0.99", 80);
    const int addedId = store->AddDevice(&added);
    // The damaged file may not yield a usable id counter, so a new id has to stay clear of the
    // devices that were kept.
    QVERIFY(addedId > 0 && !devices.contains(addedId));
    // The next start finds a whole file with all of it.
    QCOMPARE(store->SaveDeviceFile(), 0);
    const SavedDataXml saved(fixture.DataFile());
    QVERIFY(saved.IsValid());
    // The devices read from the damaged file are saved along with the new one: for the cut at 700
    // bytes that is 2 + 1 = 3.
    QCOMPARE(saved.Count("Device"), devices.size() + 1);
    QVERIFY(saved.Find("Org", 0));
}

}  // namespace tst_datacenter

#include "tst_datacenter.moc"
