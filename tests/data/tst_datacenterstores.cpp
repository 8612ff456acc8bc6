// The account and record-plan stores as members of the central store.
#include "DataXmlFixture.h"
#include "FixedText.h"

#include <QSqlDatabase>
#include <QtTest>

// Exercises the account list, the record-plan managers and the per-user log tables through the
// central store. Tests about loading write their XML first and then load, while those about
// creation or the user name call GetInstance directly, because the state they need must exist
// before LoadAll or without it. Results are read back from the store, from the files in the
// Organization folder, or from the SQLite database there.
class tst_DataCenterStores : public QObject
{
    Q_OBJECT
private slots:
    void creatingTheStoreMakesAUserFile();
    void existingUserFileIsLeftAlone();
    void loadAllReadsListAndPlan();
    void userListSavesToDataFolder();
    void deletingAnAccountDropsItsLogTables();
    void superUser_data();
    void superUser();
};

void tst_DataCenterStores::creatingTheStoreMakesAUserFile()
{
    DataStoreFixture fixture;
    // Confirms that the fixture itself supplies no user file, so the content found afterwards
    // comes from GetInstance alone, with no LoadAll.
    QVERIFY(fixture.Tree().ReadFile("Organization/userinfo.xml").isEmpty());
    CDataCenter::GetInstance();
    QVERIFY(fixture.Tree().ReadFile("Organization/userinfo.xml").contains("<MaxID value=\"0\"/>"));
}

void tst_DataCenterStores::existingUserFileIsLeftAlone()
{
    DataStoreFixture fixture;
    const QByteArray users = "<UserInfo><MaxID value=\"1\"/><Users><User id=\"1\" name=\"admin\"/></Users></UserInfo>";
    fixture.Tree().WriteFile("Organization/userinfo.xml", users);
    CDataCenter::GetInstance();
    // The comparison is byte for byte, so even rewriting the same accounts with other formatting
    // counts as touching the file.
    QCOMPARE(fixture.Tree().ReadFile("Organization/userinfo.xml"), users);
}

void tst_DataCenterStores::loadAllReadsListAndPlan()
{
    DataStoreFixture fixture;
    fixture.Tree().WriteFile("Organization/userlist.xml",
                             "<Userinfo><GlobalID ID=\"4\"/><User UserID=\"3\" UserName=\"operator\"/></Userinfo>");
    fixture.Tree().WriteFile(
        "Organization/backup.xml",
        "<BackupManager><Maininfo PacketTime=\"20\"/><ChannelS>"
        "<Channel DevID=\"2\" ChannelNo=\"1\" Name=\"Channel1\" channeltype=\"2\"/></ChannelS></BackupManager>");
    fixture.Tree().WriteFile(
        "Organization/backupPeriod.xml",
        "<BackupManager><Weeks><Week WeekNo=\"1\"><Period Status=\"2\" StartTime=\"0\" EndTime=\"60\" type=\"4\"/>"
        "</Week></Weeks></BackupManager>");
    CDataCenter* store = fixture.LoadStore();

    USERLISTINFO entry;
    QCOMPARE(store->GetUserList().GetById(3, entry), 0);
    QCOMPARE(FixedText(entry.UserName), QByteArray("operator"));
    QCOMPARE(store->GetBackupManager().PacketTime, 20);
    QCOMPARE(store->GetBackupManager().GetFirstChannel()->DevID, 2);
    // GetWeek takes the WeekNo value from the file, here 1, and EndTime 60 comes from that week's
    // single period.
    QCOMPARE(store->GetBackupPeriodManager().GetWeek(1)->GetFirstPeriod()->EndTime, 60);

    // The record-plan page saves to the files the store loaded.
    store->GetBackupManager().ClearChannels();
    QCOMPARE(store->GetBackupManager().Save(), 0);
    // With no channels left, the wrapping element is left out altogether rather than written
    // empty.
    QVERIFY(!fixture.Tree().ReadFile("Organization/backup.xml").contains("ChannelS"));
}

void tst_DataCenterStores::userListSavesToDataFolder()
{
    DataStoreFixture fixture;
    CDataCenter* store = fixture.LoadStore();
    USERLISTINFO entry;
    CopyFixedText(entry.UserName, "operator");
    // Nothing was loaded, so the list starts empty and Add returns 1 as the first id. The list
    // reaches the disk only with SaveUserList.
    QCOMPARE(store->GetUserList().Add(entry), 1);
    QCOMPARE(store->SaveUserList(), 0);
    QVERIFY(fixture.Tree().ReadFile("Organization/userlist.xml").contains("UserName=\"operator\""));
}

void tst_DataCenterStores::deletingAnAccountDropsItsLogTables()
{
    DataStoreFixture fixture;
    fixture.Tree().WriteFile("Organization/userlist.xml",
                             "<Userinfo><GlobalID ID=\"3\"/><User UserID=\"2\" UserName=\"operator\"/></Userinfo>");
    CDataCenter* store = CDataCenter::GetInstance();
    // The name is set between GetInstance and LoadAll because the log tables carry it as a suffix:
    // "operator" gives "alarmoperator" and "operateroperator".
    store->m_strUserName = "operator";
    store->LoadAll();
    const auto tables = [&fixture] {
        QStringList names;
        {
            // A connection name of its own keeps this look at the database apart from Qt's default
            // connection. The inner block ends the life of db before removeDatabase, since Qt
            // warns about a connection that is still in use when it is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "inspect");
            db.setDatabaseName(fixture.Tree().OrgFolder() + "/ProcessInfo.db");
            if (db.open())
                names = db.tables();
        }
        QSqlDatabase::removeDatabase("inspect");
        return names;
    };
    // Seeing the table first gives its absence after the deletion a meaning.
    QVERIFY(tables().contains("alarmoperator"));

    // No account has id 7, so the call must report -1; the account with id 2 is still there for
    // the next call.
    QCOMPARE(store->DeleteCloudAccount(7), -1);
    QCOMPARE(store->DeleteCloudAccount(2), 0);
    QVERIFY(!tables().contains("alarmoperator"));
    QVERIFY(!tables().contains("operateroperator"));
    USERLISTINFO entry;
    // The deletion also takes the account out of the list, so looking up id 2 now fails.
    QCOMPARE(store->GetUserList().GetById(2, entry), -1);
}

void tst_DataCenterStores::superUser_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("super");
    QTest::newRow("admin") << "admin" << true;
    // The capitalised row requires the super user check to ignore the case of the first letter.
    QTest::newRow("Admin") << "Admin" << true;
    QTest::newRow("guard") << "guard" << false;
}

void tst_DataCenterStores::superUser()
{
    QFETCH(QString, user);
    DataStoreFixture fixture;
    CDataCenter* store = CDataCenter::GetInstance();
    store->m_strUserName = user;
    // QTEST compares the result with the "super" column of the current data row.
    QTEST(store->IsSuperUser(), "super");
}

QTEST_GUILESS_MAIN(tst_DataCenterStores)
#include "tst_datacenterstores.moc"
