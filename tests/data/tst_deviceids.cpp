// Device ids after data.xml was lost: a new device gets an id above every id that another file of
// the organisation folder still refers to, so it never takes over the alarm linkage, map labels,
// rights, views, tours or record plan of a device that is gone.
#include "DataXmlFixture.h"
#include "FixedText.h"

#include <QRandomGenerator>
#include <QtTest>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_deviceids {

using namespace DataXmlText;

namespace {

// Bytes no XML reader makes anything of, the same on every run.
QByteArray RandomBytes()
{
    QRandomGenerator generator(86);
    QByteArray bytes(4096, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator.bounded(256));
    return bytes;
}

QByteArray AlarmLink(int sourceId, int linkedId, int decoderId)
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?><AlarmLink><AlarmDevice DevID="%1" Channel="0")"
                          R"( ChannelType="0"><MotionDetecet AlarmRecord="0" TimeBefore="10" TimeAfter="60" Emap="1")"
                          R"( Capture="0" Sound="1" WndCount="4" Open="1"><Policy DevID="%2" Channel="1" window="0")"
                          R"( Prepoint="0" stayTime="30" Decoder="%3" DecoderChanner="0" Stream="2"/></MotionDetecet>)"
                          R"(</AlarmDevice></AlarmLink>)")
        .arg(sourceId)
        .arg(linkedId)
        .arg(decoderId)
        .toUtf8();
}

// A user or role file whose one record has a right on the channel.
QByteArray Rights(const char* root, const char* container, const char* owner, const char* channelKey)
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?><%1><MaxID value="1"/><%2><%3 id="1" name="guard")"
                          R"( right="x" desc=""><chnl id="%4" right="1"/></%3></%2></%1>)")
        .arg(QLatin1String(root), QLatin1String(container), QLatin1String(owner), QLatin1String(channelKey))
        .toUtf8();
}

} // namespace

class tst_DeviceIds : public QObject
{
    Q_OBJECT
private slots:
    void newIdsStartAboveEveryReference_data();
    void newIdsStartAboveEveryReference();
};

void tst_DeviceIds::newIdsStartAboveEveryReference_data()
{
    QTest::addColumn<QByteArray>("dataFile");
    QTest::addColumn<QString>("otherFile"); // relative to the organisation folder; empty: none
    QTest::addColumn<QByteArray>("otherContent");
    QTest::addColumn<int>("loadedDevices");
    QTest::addColumn<int>("newId");

    const QByteArray lost = RandomBytes();
    QTest::newRow("nothing refers to a device") << lost << QString() << QByteArray() << 0 << 1;
    QTest::newRow("alarm source") << lost << "alarmlink.xml" << AlarmLink(7, 1, 0) << 0 << 8;
    QTest::newRow("channel opened by an alarm") << lost << "alarmlink.xml" << AlarmLink(2, 9, 0) << 0 << 10;
    QTest::newRow("decoder switched by an alarm") << lost << "alarmlink.xml" << AlarmLink(2, 3, 12) << 0 << 13;
    QTest::newRow("e-map label")
        << lost << "maps/map.info"
        << QByteArray(R"(<EMAPDATA><GlobalID id="10001"/><IMGINFO/><MAPINFO><SCENE id="10001">)"
                      R"(<IIMG id="10001" posx="0" posy="0"/><IDEV id="12" channel="0" channelType="1" posx="5" posy="5"/>)"
                      R"(</SCENE></MAPINFO></EMAPDATA>)")
        << 0 << 13;
    QTest::newRow("user's channel right")
        << lost << "userinfo.xml" << Rights("UserInfo", "Users", "User", "15:0") << 0 << 16;
    QTest::newRow("role's channel right")
        << lost << "roleinfo.xml" << Rights("RoleInfo", "Roles", "Role", "6:3") << 0 << 7;
    QTest::newRow("saved view")
        << lost << "viewinfo.xml"
        << QByteArray(R"(<?xml version="1.0" encoding="utf-8"?><ViewInfo><MaxID value="2"/><ViewGroud><Groud id="0" Name="g"/>)"
                      R"(</ViewGroud><View><monitor id="1" Groudid="0" ScreenNumber="4" Name="v"><Wnd WndNo="0" RealPlayType="1")"
                      R"( DevID="11" ChannelNo="2" PlayStatus="1" ShowType="0" NerverFocus="0"/></monitor></View></ViewInfo>)")
        << 0 << 12;
    QTest::newRow("tour window")
        << lost << "MonitorScheme.xml"
        << QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?><MonitorScheme><Plans idCreator="1"><Plan idPlan="1" name="p">)"
                      R"(<Task id="1" name="t" windows="1" time="60"><Window wndNO="1"><Channel id="14" no="0" subStream="2")"
                      R"( timeSpan="10" presetPos="-1"/></Window></Task></Plan></Plans></MonitorScheme>)")
        << 0 << 15;
    QTest::newRow("record plan channel")
        << lost << "backup.xml"
        << QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?><BackupManager><Maininfo Name="" PacketTime="15" Cover="0")"
                      R"( Reservetime="5" Linkpackettime="1"/><ChannelS><Channel DevID="5" ChannelNo="0" Name="Channel0")"
                      R"( channeltype="2"/></ChannelS></BackupManager>)")
        << 0 << 6;
    // The readable part of the damaged file holds a device above its own counter.
    QTest::newRow("device still readable in the damaged file")
        << File(3, Org(0, 0, "Root"), Device(30, 0, "10.0.0.30", 80)) + lost << QString() << QByteArray() << 1 << 31;
}

void tst_DeviceIds::newIdsStartAboveEveryReference()
{
    QFETCH(QByteArray, dataFile);
    QFETCH(QString, otherFile);
    QFETCH(QByteArray, otherContent);
    QFETCH(int, loadedDevices);
    QFETCH(int, newId);

    DataStoreFixture fixture(dataFile);
    if (!otherFile.isEmpty())
        fixture.Tree().WriteFile(QStringLiteral("Organization/") + otherFile, otherContent);
    CDataCenter* store = fixture.LoadStore();
    QVERIFY(!store->DeviceFileSetAside().isEmpty());
    QCOMPARE(store->LoadedDeviceCount(), loadedDevices);

    DEVICEINFO device;
    CopyFixedText(device.Adress, "10.0.0.99");
    device.Port = 80;
    QCOMPARE(store->AddDevice(&device), newId);
    // The counter in the file is above it too, so the next start goes on from there.
    QCOMPARE(store->SaveDeviceFile(), 0);
    QCOMPARE(SavedDataXml(fixture.DataFile()).GlobalId(), newId + 1);
}

QTEST_GUILESS_MAIN(tst_DeviceIds)
} // namespace tst_deviceids

#include "tst_deviceids.moc"
