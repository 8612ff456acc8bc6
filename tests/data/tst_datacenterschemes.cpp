// The central store loads and saves the alarm linkage and the monitor schemes of its folder.
#include "AlarmEvent.h"
#include "DataXmlFixture.h"

#include <QtTest>

// Checks that the store reads the alarm linkage and the monitor schemes from the Organization
// folder and writes them back there. Each test builds its own fixture, puts any XML it needs in
// the tree before LoadStore, and then works through the managers the store hands out. Edits live
// in memory until a save call, whose result is checked through its return code or the text of the
// written file.
class tst_DataCenterSchemes : public QObject
{
    Q_OBJECT
private slots:
    void loadAllReadsBothFiles();
    void savesGoToTheOrganisationFolder();
    void missingFilesGiveEmptyModels();
};

namespace {

const QByteArray kAlarmLink =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><AlarmLink><AlarmDevice DevID=\"4\" Channel=\"1\" ChannelType=\"0\">"
    "<VideoLost AlarmRecord=\"0\" TimeBefore=\"10\" TimeAfter=\"60\" Emap=\"0\" Capture=\"1\" Sound=\"0\" "
    "WndCount=\"4\" "
    "Open=\"1\"/></AlarmDevice></AlarmLink>";

const QByteArray kScheme =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><MonitorScheme><Plans idCreator=\"1\"><Plan idPlan=\"1\" name=\"lobby\">"
    "<Task id=\"1\" name=\"t\" windows=\"4\" time=\"10\"/></Plan></Plans></MonitorScheme>";

} // namespace

void tst_DataCenterSchemes::loadAllReadsBothFiles()
{
    DataStoreFixture fixture;
    fixture.Tree().WriteFile(QStringLiteral("Organization/alarmlink.xml"), kAlarmLink);
    fixture.Tree().WriteFile(QStringLiteral("Organization/MonitorScheme.xml"), kScheme);
    CDataCenter* store = fixture.LoadStore();

    store->LockAlarmLinks();
    // The arguments are DevID, Channel and ChannelType from kAlarmLink. The returned pointer leads
    // into the manager's own data, so it is used only while the lock is held.
    const CAlarmLinkDevice* device = store->GetAlarmLinkManager()->GetAlarmDevice(4, 1, 0);
    QVERIFY(device && device->GetAlarm(ALARM_VIDEO_LOSS));
    QCOMPARE(device->GetAlarm(ALARM_VIDEO_LOSS)->Capture, 1);
    store->UnlockAlarmLinks();
    QVERIFY(store->HasAlarmLinkDevice(4, 1, 0));
    // Device 4, channel 1 is present with type 0 only, so a miss here shows that the channel type
    // is part of the key.
    QVERIFY(!store->HasAlarmLinkDevice(4, 1, 1));

    const XMLPlan* plan = store->GetMonitorScheme()->GetPlan(1);
    QVERIFY(plan);
    QCOMPARE(plan->GetName(), QByteArray("lobby"));
}

void tst_DataCenterSchemes::savesGoToTheOrganisationFolder()
{
    DataStoreFixture fixture;
    fixture.Tree().WriteFile(QStringLiteral("Organization/MonitorScheme.xml"), kScheme);
    CDataCenter* store = fixture.LoadStore();

    store->GetAlarmLinkManager()->AddAlarmDevice(9, 0, 2)->AddAlarm(ALARM_DISK_FULL);
    QCOMPARE(store->SaveAlarmLink(), 0);
    // The trailing space pins the whole element name with attributes after it. The odd spelling is
    // the one the file uses, so changing it in the writer fails here.
    QVERIFY(fixture.Tree().ReadFile(QStringLiteral("Organization/alarmlink.xml")).contains("<DISKFul "));

    store->GetMonitorScheme()->AddPlan("hall");
    QCOMPARE(store->GetMonitorScheme()->Save(), 0);
    QVERIFY(fixture.Tree().ReadFile(QStringLiteral("Organization/MonitorScheme.xml")).contains("name=\"hall\""));
}

void tst_DataCenterSchemes::missingFilesGiveEmptyModels()
{
    DataStoreFixture fixture;
    CDataCenter* store = fixture.LoadStore();
    QVERIFY(!store->GetAlarmLinkManager()->GetFirstDevice());
    QVERIFY(!store->GetMonitorScheme()->GetFirstPlan());
    // A save that cannot be made says so.
    QVERIFY(QDir(fixture.Tree().OrgFolder()).mkdir(QStringLiteral("alarmlink.xml")));
    store->GetAlarmLinkManager()->AddAlarmDevice(1, 0, 0);
    // A directory now holds the file's name, so it cannot be opened for writing and the save has
    // to return the file error instead of 0.
    QCOMPARE(store->SaveAlarmLink(), CAlarmLinkManager::kFileError);
}

QTEST_GUILESS_MAIN(tst_DataCenterSchemes)
#include "tst_datacenterschemes.moc"
