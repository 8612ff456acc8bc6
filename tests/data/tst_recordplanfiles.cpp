// backup.xml and backupPeriod.xml: the record plan's channels, values and week.
#include "AccountFileFixture.h"
#include "CXmlBackUpManager.h"
#include "CXmlBackupPeriodTimeManager.h"

#include <memory>

// Checks that the record plan's two XML managers load, hold and save their data as expected. Each
// test starts with a fresh AccountFileFixture, writes a file or lets a manager write one, then
// looks at the result through a second manager or through WrittenXml. Both managers take the path
// for Save from an earlier Load, so tests that save call Load first, even where the file does not
// exist yet.
class tst_RecordPlanFiles : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void saveWithoutLoadIsRefused();
    void mainValuesOnLoad_data();
    void mainValuesOnLoad();
    void coverIsWrittenAsOne();
    void emptyListsWriteNoChildren();
    void channelsRoundTrip();
    void channelWithoutNameStopsTheLoad();
    void disks();
    void periodsAreRenumbered();
    void emptyDayKeepsItsWeek();
    void savedAfterFailedLoad();

private:
    // Held by pointer because QtTest runs all test functions on one object of this class; init and
    // cleanup replace the fixture around each of them.
    std::unique_ptr<AccountFileFixture> m_files;
};

// QtTest calls this before every test function and before every data row, so no row sees files
// written by another.
void tst_RecordPlanFiles::init()
{
    m_files = std::make_unique<AccountFileFixture>();
}

void tst_RecordPlanFiles::cleanup()
{
    m_files.reset();
}

void tst_RecordPlanFiles::saveWithoutLoadIsRefused()
{
    CXmlBackUpManager plan;
    // The enumerator is cast so that QCOMPARE gets two ints; Save reports its result as a plain
    // number, with 0 for success.
    QCOMPARE(plan.Save(), int(CXmlBackUpManager::kNoPath));
    CXmlBackupPeriodTimeManager week;
    QCOMPARE(week.Save(), int(CXmlBackupPeriodTimeManager::kNoPath));
    // An empty path given to Load is answered with the same code as a Save that has no path.
    QCOMPARE(plan.Load(QString()), int(CXmlBackUpManager::kNoPath));
    // Shows that none of the refused calls fell back on a default file name.
    QVERIFY(!m_files->Exists("backup.xml"));
}

void tst_RecordPlanFiles::mainValuesOnLoad_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("packetTime");
    QTest::addColumn<bool>("cover");
    QTest::addColumn<int>("linkPacketTime");
    QTest::addColumn<int>("reserveTime");
    // Without a Maininfo element the load still succeeds, and the values stay at 15, false, 1 and
    // 5.
    QTest::newRow("no Maininfo") << QByteArray("<BackupManager/>") << 0 << 15 << false << 1 << 5;
    // Once Maininfo is there, a missing PacketTime is read as 0 and not as the 15 of the row
    // above. Cover="5" counts as true.
    QTest::newRow("Maininfo without PacketTime")
        << QByteArray("<BackupManager><Maininfo Cover=\"5\" Reservetime=\"7\" Linkpackettime=\"2\"/></BackupManager>")
        << 0 << 0 << true << 2 << 7;
    // A wrong root gives an error code, yet the members hold the same values as in the first row.
    QTest::newRow("no root") << QByteArray("<Backup/>") << int(CXmlBackUpManager::kNoRoot) << 15 << false << 1 << 5;
}

void tst_RecordPlanFiles::mainValuesOnLoad()
{
    QFETCH(QByteArray, content);
    QFETCH(int, result);
    m_files->Write("backup.xml", content);
    CXmlBackUpManager plan;
    QCOMPARE(plan.Load(m_files->Path("backup.xml")), result);
    // QTEST compares with the data column of that name. The members are checked after failed loads
    // too.
    QTEST(plan.PacketTime, "packetTime");
    QTEST(plan.Cover, "cover");
    QTEST(plan.Linkpackettime, "linkPacketTime");
    QTEST(plan.Reservetime, "reserveTime");
}

// Cover is held as a bool, so the 5 in the file becomes true on Load and "1" on Save; the original
// number is not kept.
void tst_RecordPlanFiles::coverIsWrittenAsOne()
{
    m_files->Write("backup.xml",
                   "<BackupManager><Maininfo Name=\"plan\" PacketTime=\"30\" Cover=\"5\"/></BackupManager>");
    CXmlBackUpManager plan;
    QCOMPARE(plan.Load(m_files->Path("backup.xml")), 0);
    QCOMPARE(plan.Save(), 0);
    const WrittenXml written(m_files->Read("backup.xml"));
    QCOMPARE(written.Attribute("Maininfo", "Cover"), QString("1"));
    QCOMPARE(written.Attribute("Maininfo", "Name"), QString("plan"));
    // Reservetime and Linkpackettime were not in the input, so this also shows that Save writes
    // all five attributes, in this order.
    QCOMPARE(WrittenXml::AttributeNames(written.First("Maininfo")),
             (QStringList{"Name", "PacketTime", "Cover", "Reservetime", "Linkpackettime"}));
}

void tst_RecordPlanFiles::emptyListsWriteNoChildren()
{
    CXmlBackUpManager plan;
    // The file does not exist yet, so the result is not checked; the call is here to give Save its
    // path.
    plan.Load(m_files->Path("backup.xml"));
    QCOMPARE(plan.Save(), 0);
    const QByteArray text = m_files->Read("backup.xml");
    QVERIFY(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    const WrittenXml written(text);
    QVERIFY(written.First("Maininfo"));
    // Disks are stored as children of Maininfo, so an empty disk list leaves it without any.
    QVERIFY(!written.First("Maininfo")->FirstChildElement());
    // With no channels the enclosing ChannelS element is left out too, not written empty.
    QVERIFY(!written.First("ChannelS"));
}

void tst_RecordPlanFiles::channelsRoundTrip()
{
    CXmlBackUpManager plan;
    plan.Load(m_files->Path("backup.xml"));
    // The arguments are device, channel number, name and channel type. The two leading ones
    // identify a channel and their order matters: (7, 1) is found below, (1, 7) is not.
    plan.AddChannel(7, 0, "Channel0", 2);
    plan.AddChannel(7, 1, "Port1", 3);
    plan.AddChannel(8, 2, "A name that is longer than thirty-five bytes", 2);
    QVERIFY(plan.HasChannel(7, 1));
    QVERIFY(!plan.HasChannel(1, 7));
    QCOMPARE(plan.Save(), 0);
    QCOMPARE(WrittenXml::AttributeNames(WrittenXml(m_files->Read("backup.xml")).First("Channel")),
             (QStringList{"DevID", "ChannelNo", "Name", "channeltype"}));

    CXmlBackUpManager read;
    QCOMPARE(read.Load(m_files->Path("backup.xml")), 0);
    CXmlBackupChannel* channel = read.GetFirstChannel();
    QVERIFY(channel);
    QCOMPARE(QByteArray(channel->name), QByteArray("Channel0"));
    channel = read.GetNextChannel();
    QCOMPARE(channel->channeltype, 3);
    QCOMPARE(channel->ChannelNo, 1);
    channel = read.GetNextChannel();
    // The 44 bytes of the name are cut to 35, which ends the text in the middle of "five".
    QCOMPARE(QByteArray(channel->name), QByteArray("A name that is longer than thirty-f"));
    QVERIFY(!read.GetNextChannel());
    // Asking again after the end still gives null; the walk does not start over by itself.
    QVERIFY(!read.GetNextChannel());

    read.ClearChannels();
    QVERIFY(!read.GetFirstChannel());
}

// The second channel has no Name, so the load ends there with an error. The first channel stays in
// the list, and the third is never reached although it has a name.
void tst_RecordPlanFiles::channelWithoutNameStopsTheLoad()
{
    m_files->Write("backup.xml",
                   "<BackupManager><ChannelS><Channel DevID=\"1\" ChannelNo=\"0\" Name=\"Channel0\" channeltype=\"2\"/>"
                   "<Channel DevID=\"1\" ChannelNo=\"1\"/><Channel DevID=\"1\" ChannelNo=\"2\" Name=\"x\"/>"
                   "</ChannelS></BackupManager>");
    CXmlBackUpManager plan;
    QCOMPARE(plan.Load(m_files->Path("backup.xml")), int(CXmlBackUpManager::kChannelWithoutName));
    QVERIFY(plan.GetFirstChannel());
    QVERIFY(!plan.GetNextChannel());
}

void tst_RecordPlanFiles::disks()
{
    m_files->Write("backup.xml",
                   "<BackupManager><Maininfo><Disk Diskid=\"3\"/><Disk Diskid=\"4\"/></Maininfo></BackupManager>");
    CXmlBackUpManager plan;
    QCOMPARE(plan.Load(m_files->Path("backup.xml")), 0);
    QVERIFY(plan.HasDisk(3));
    plan.RemoveDisk(3);
    QVERIFY(!plan.HasDisk(3));
    plan.AddDisk(9);
    // Removing 3 and adding 9 leaves 4 and then 9, so new disks go to the end of the list.
    QCOMPARE(plan.GetFirstDisk()->Diskid, 4);
    QCOMPARE(plan.GetNextDisk()->Diskid, 9);
    QCOMPARE(plan.Save(), 0);
    const WrittenXml written(m_files->Read("backup.xml"));
    QCOMPARE(written.Attribute("Disk", "Diskid"), QString("4"));
}

void tst_RecordPlanFiles::periodsAreRenumbered()
{
    CXmlBackupPeriodTimeManager week;
    week.Load(m_files->Path("backupPeriod.xml"));
    CXmlBackupWeek* sunday = week.AddWeek(0);
    sunday->AddPeriod(0, 2, 3600, 7200, 4);
    sunday->AddPeriod(2, 2, 36000, 43200, 1); // row 1 left empty
    QCOMPARE(week.Save(), 0);
    // The row number is not among the attributes, so a gap between rows cannot survive a save.
    QCOMPARE(WrittenXml::AttributeNames(WrittenXml(m_files->Read("backupPeriod.xml")).First("Period")),
             (QStringList{"Status", "StartTime", "EndTime", "type"}));

    CXmlBackupPeriodTimeManager read;
    QCOMPARE(read.Load(m_files->Path("backupPeriod.xml")), 0);
    CXmlBackupWeek* day = read.GetWeek(0);
    QVERIFY(day);
    QVERIFY(!read.GetWeek(1));
    QVERIFY(day->GetPeriod(0));
    // This period was added as row 2. The reader numbers periods in file order, so it comes back
    // as row 1, and row 2 is empty.
    QCOMPARE(day->GetPeriod(1)->StartTime, 36000);
    QCOMPARE(day->GetPeriod(1)->type, 1);
    QVERIFY(!day->GetPeriod(2));
    // The walk with GetFirstPeriod and GetNextPeriod meets the same two periods in row order and
    // then ends with null.
    QCOMPARE(day->GetFirstPeriod()->EndTime, 7200);
    QCOMPARE(day->GetNextPeriod()->EndTime, 43200);
    QVERIFY(!day->GetNextPeriod());
}

void tst_RecordPlanFiles::emptyDayKeepsItsWeek()
{
    CXmlBackupPeriodTimeManager week;
    week.Load(m_files->Path("backupPeriod.xml"));
    QCOMPARE(week.Save(), 0);
    QVERIFY2(!WrittenXml(m_files->Read("backupPeriod.xml")).First("Weeks"), "no weeks, no Weeks element");
    for (int day = 0; day < 7; ++day)
        week.AddWeek(day);
    QCOMPARE(week.Save(), 0);
    const WrittenXml written(m_files->Read("backupPeriod.xml"));
    QVERIFY(written.First("Week"));
    // All seven days are written as Week elements even though none has a period, so an added day
    // without periods differs from a day never added.
    QVERIFY(!written.First("Period"));
    CXmlBackupPeriodTimeManager read;
    QCOMPARE(read.Load(m_files->Path("backupPeriod.xml")), 0);
    QVERIFY(read.GetWeek(6));
    QVERIFY(!read.GetWeek(6)->GetFirstPeriod());
}

void tst_RecordPlanFiles::savedAfterFailedLoad()
{
    CXmlBackupPeriodTimeManager week;
    // The load fails because there is no file, but the path is remembered, which is what lets the
    // Save below create it.
    QCOMPARE(week.Load(m_files->Path("backupPeriod.xml")), int(CXmlBackupPeriodTimeManager::kFileError));
    week.AddWeek(3)->AddPeriod(0, 2, 0, 60, 2);
    QCOMPARE(week.Save(), 0);
    QCOMPARE(WrittenXml(m_files->Read("backupPeriod.xml")).Attribute("Week", "WeekNo"), QString("3"));
}

// The guiless main runs on QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(tst_RecordPlanFiles)
#include "tst_recordplanfiles.moc"
