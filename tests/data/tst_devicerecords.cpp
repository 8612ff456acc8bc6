// The device record's reference counting and copying, and the address-kind codes.
#include "CDataCenter.h"
#include "DEVICEINFO.h"
#include "FixedText.h"

#include <QtTest>

#include <cstring>

// Pins down how the device record treats its reference count next to its plain fields: assignment
// keeps the target's count, a copy starts at 0, Clear zeroes both, and Release counts down and
// deletes at 0. The remaining tests cover the codes and the cloud test for address kinds, and the
// reading of a fixed-size name that has no ending zero. Records are made inside the test that uses
// them, so the tests may run in any order.
class tst_DeviceRecords : public QObject
{
    Q_OBJECT
private slots:
    void assignmentKeepsTargetReferenceCount();
    void copyHoldsNoReference();
    void clearZeroesEveryField();
    void lastReleaseDeletesRecord();
    void deviceKindCode_data();
    void deviceKindCode();
    void cloudAddressKinds();
    void presetNameFillingAllBytesIsReadBounded();
};

namespace {

// The count of 1 stands for the store's own reference. The record has to come from new, because
// the last Release deletes it.
DEVICEINFO* NewStoredDevice()
{
    auto* device = new DEVICEINFO;
    device->RefCount = 1;
    return device;
}

} // namespace

void tst_DeviceRecords::assignmentKeepsTargetReferenceCount()
{
    DEVICEINFO source;
    source.ID = 7;
    source.Port = 9001;
    source.RefCount = 5;
    CopyFixedText(source.Adress, "127.0.0.1");
    DEVICEINFO target;
    // The two counts differ, 5 and 2, so a count copied along with the fields would show up as 5.
    target.RefCount = 2;

    target = source;

    QCOMPARE(target.RefCount.load(), 2);
    QCOMPARE(target.ID, 7);
    QCOMPARE(target.Port, 9001);
    QCOMPARE(FixedText(target.Adress), QByteArray("127.0.0.1"));
}

void tst_DeviceRecords::copyHoldsNoReference()
{
    DEVICEINFO source;
    source.ID = 3;
    source.RefCount = 4;
    const DEVICEINFO copy(source);
    QCOMPARE(copy.ID, 3);
    QCOMPARE(copy.RefCount.load(), 0);
}

void tst_DeviceRecords::clearZeroesEveryField()
{
    DEVICEINFO device;
    // The fields checked below start out nonzero, so one that Clear missed would still hold the
    // 0x5a pattern.
    std::memset(static_cast<DEVICEFIELDS*>(&device), 0x5a, sizeof(DEVICEFIELDS));
    device.RefCount = 3;

    device.Clear();

    const DEVICEFIELDS zero;
    QCOMPARE(device.RefCount.load(), 0);
    QCOMPARE(device.ID, 0);
    QCOMPARE(device.TreeItem, nullptr);
    QCOMPARE(device.ConnState, 0);
    // Compared over the whole array, so bytes left behind after a first zero would be found too.
    QCOMPARE(std::memcmp(device.PassWord, zero.PassWord, sizeof(zero.PassWord)), 0);
    QCOMPARE(std::memcmp(device.Adress, zero.Adress, sizeof(zero.Adress)), 0);
}

void tst_DeviceRecords::lastReleaseDeletesRecord()
{
    // Taken twice and released twice, a stored record is back at the store's one reference;
    // the store's own release is the last and deletes it (a leak or double delete would show
    // under the sanitizers).
    DEVICEINFO* device = NewStoredDevice();
    // 1 + 2 makes 3, and Release returns the count that is left: 2, 1, then 0. After the third
    // call the pointer must not be used.
    device->RefCount.fetch_add(2);
    QCOMPARE(device->Release(), 2);
    QCOMPARE(device->Release(), 1);
    QCOMPARE(device->Release(), 0);
}

void tst_DeviceRecords::deviceKindCode_data()
{
    QTest::addColumn<int>("bIp");
    QTest::addColumn<int>("code");
    QTest::newRow("IP address") << 0 << 0;
    QTest::newRow("host name") << 1 << 0;
    QTest::newRow("DDNS") << 2 << 0;
    QTest::newRow("P2P V1") << 3 << 1;
    QTest::newRow("kind 4") << 4 << 2;
    QTest::newRow("P2P maker cloud") << 5 << 3;
    // A kind without a code of its own gives 0, the same as the kinds 0 to 2, so code 0 does not
    // tell them apart.
    QTest::newRow("kind 6") << 6 << 0;
    QTest::newRow("P2P V4") << 7 << 5;
    QTest::newRow("P2P V5") << 8 << 6;
    QTest::newRow("Danale") << 9 << 7;
    QTest::newRow("Ali cloud") << 16 << 8;
    QTest::newRow("unknown") << 17 << 0;
}

void tst_DeviceRecords::deviceKindCode()
{
    QFETCH(int, bIp);
    QFETCH(int, code);
    QCOMPARE(CDataCenter::GetDeviceKindCode(bIp), code);
}

void tst_DeviceRecords::cloudAddressKinds()
{
    QVERIFY(IsCloudAddressKind(9));
    QVERIFY(IsCloudAddressKind(16));
    QVERIFY(!IsCloudAddressKind(0));
    // Kinds 3 and 5 have nonzero codes in the table above and still are not cloud addresses, so a
    // nonzero code cannot stand in for this test.
    QVERIFY(!IsCloudAddressKind(3));
    QVERIFY(!IsCloudAddressKind(5));
}

void tst_DeviceRecords::presetNameFillingAllBytesIsReadBounded()
{
    PRESETLISTINFO list = {};
    // No zero ends the name, so a read that looked for one would run on into the next field and
    // return more than 32 characters.
    std::memset(list.presets[0].szName, 'A', sizeof(list.presets[0].szName));
    list.presets[1].byChannel = 'B'; // the byte right after the name
    QCOMPARE(FixedText(list.presets[0].szName), QByteArray(32, 'A'));
}

QTEST_GUILESS_MAIN(tst_DeviceRecords)
#include "tst_devicerecords.moc"
