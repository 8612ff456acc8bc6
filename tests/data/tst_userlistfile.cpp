// userlist.xml: names with ids and the counter.
#include "AccountFileFixture.h"
#include "FixedText.h"
#include "XMLUserList.h"

#include <memory>

// Checks the user list, which holds names with ids in memory and loads and saves them as
// userlist.xml. Entries travel as USERLISTINFO records with a fixed-size name; Add gives out ids
// from a counter that is stored in the file as GlobalID. The counter holds the next id to give
// out, not the last one used. Results are numbers: 0 for success, -1 for not found or refused, and
// named codes for failed loads.
class tst_UserListFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void saveThenLoadRoundTrips();
    void loadResults_data();
    void loadResults();
    void namesIgnoreCaseOnlyWhenAdding();
    void walkErasingEverything();
    void copies();

private:
    // Fills in the name only; the id comes from Add, which returns it.
    static USERLISTINFO Entry(const char* name)
    {
        USERLISTINFO entry;
        CopyFixedText(entry.UserName, name);
        return entry;
    }
    // Collects the names by walking the list. The position of the walk is kept in the list itself,
    // so a second walk must not be started inside this one. Passing false to GetNext leaves the
    // entries in place.
    static QStringList Names(XMLUserList& list)
    {
        QStringList names;
        USERLISTINFO entry;
        for (int result = list.GetFirst(entry); result == 0; result = list.GetNext(entry, false))
            names << QString::fromUtf8(FixedText(entry.UserName));
        return names;
    }

    std::unique_ptr<AccountFileFixture> m_files;
};

void tst_UserListFile::init()
{
    m_files = std::make_unique<AccountFileFixture>();
}

void tst_UserListFile::cleanup()
{
    m_files.reset();
}

void tst_UserListFile::saveThenLoadRoundTrips()
{
    XMLUserList list;
    QCOMPARE(list.Add(Entry("alice")), 1);
    QCOMPARE(list.Add(Entry("bob")), 2);
    QCOMPARE(list.Add(Entry("carol")), 3);
    // Removes the middle entry, so that the reload has to keep the ids 1 and 3 and not number the
    // entries afresh.
    QCOMPARE(list.DeleteById(2), 0);
    QCOMPARE(list.Save(m_files->Path("userlist.xml")), 0);
    const QByteArray text = m_files->Read("userlist.xml");
    QVERIFY(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    QCOMPARE(WrittenXml::AttributeNames(WrittenXml(text).First("User")), (QStringList{"UserID", "UserName"}));

    XMLUserList read;
    QCOMPARE(read.Load(m_files->Path("userlist.xml")), 0);
    QCOMPARE(Names(read), (QStringList{"alice", "carol"}));
    // Three adds moved the counter from 1 to 4, and the deletion did not lower it.
    QCOMPARE(read.GlobalID(), 4);
    USERLISTINFO entry;
    QCOMPARE(read.GetById(3, entry), 0);
    QCOMPARE(QByteArray(entry.UserName), QByteArray("carol"));
    QCOMPARE(read.GetById(2, entry), -1);
}

void tst_UserListFile::loadResults_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("names");
    // The add before each load raised the counter to 2; a load without GlobalID keeps it.
    QTest::addColumn<int>("globalId");
    QTest::newRow("no counter") << QByteArray("<Userinfo><User UserID=\"5\" UserName=\"e\"/></Userinfo>") << 0
                                << QStringList{"e"} << 2;
    // The later entry replaces the earlier one with the same id, so one name is left. The counter
    // is taken from the file.
    QTest::newRow("same id twice") << QByteArray("<Userinfo><GlobalID ID=\"9\"/><User UserID=\"5\" UserName=\"first\"/>"
                                                 "<User UserID=\"5\" UserName=\"later\"/></Userinfo>")
                                   << 0 << QStringList{"later"} << 9;
    // Reading stops at the entry without a name: "a" was taken before it, "c" behind it is not
    // reached.
    QTest::newRow("name missing") << QByteArray("<Userinfo><User UserID=\"1\" UserName=\"a\"/><User UserID=\"2\"/>"
                                                "<User UserID=\"3\" UserName=\"c\"/></Userinfo>")
                                  << int(XMLUserList::kMissingName) << QStringList{"a"} << 2;
    QTest::newRow("id missing") << QByteArray("<Userinfo><User UserName=\"a\"/></Userinfo>")
                                << int(XMLUserList::kMissingId) << QStringList{} << 2;
    // A GlobalID element without its attribute is an error, unlike a file that has no such
    // element, which loads with result 0.
    QTest::newRow("counter without ID") << QByteArray("<Userinfo><GlobalID/></Userinfo>")
                                        << int(XMLUserList::kMissingId) << QStringList{} << 2;
    QTest::newRow("no root") << QByteArray("<Other/>") << int(XMLUserList::kNoRoot) << QStringList{} << 2;
}

void tst_UserListFile::loadResults()
{
    QFETCH(QByteArray, content);
    QFETCH(int, result);
    QFETCH(QStringList, names);

    m_files->Write("userlist.xml", content);
    XMLUserList list;
    // Shows that Load empties the list first, even when it fails: the row without a root expects
    // no names.
    list.Add(Entry("dropped by the load"));
    QCOMPARE(list.Load(m_files->Path("userlist.xml")), result);
    QCOMPARE(Names(list), names);
    QTEST(list.GlobalID(), "globalId");
}

void tst_UserListFile::namesIgnoreCaseOnlyWhenAdding()
{
    XMLUserList list;
    QCOMPARE(list.Load(QString()), int(XMLUserList::kNoPath));
    QCOMPARE(list.Load(m_files->Path("missing.xml")), int(XMLUserList::kFileError));
    list.Add(Entry("Alice"));
    QVERIFY(list.Exists("ALICE"));
    // Add refuses a name that differs from a present one only in case, and returns -1 in place of
    // an id.
    QCOMPARE(list.Add(Entry("alice")), -1);
    // Deleting compares the exact spelling, so "ALICE" finds nothing and the entry stays for the
    // next line.
    QCOMPARE(list.DeleteByName("ALICE"), -1);
    QCOMPARE(list.DeleteByName("Alice"), 0);
    QVERIFY(!list.Exists("alice"));
}

void tst_UserListFile::walkErasingEverything()
{
    XMLUserList list;
    for (const char* name : {"a", "b", "c"})
        list.Add(Entry(name));
    USERLISTINFO entry;
    int steps = 0;
    // With true, GetNext erases the entry the walk is standing on before it moves on. All three
    // are still visited once, and the list is empty at the end.
    for (int result = list.GetFirst(entry); result == 0; result = list.GetNext(entry, true))
        ++steps;
    QCOMPARE(steps, 3);
    QCOMPARE(list.GetFirst(entry), -1);
    QCOMPARE(list.GetNext(entry, true), -1);
}

void tst_UserListFile::copies()
{
    XMLUserList list;
    list.Add(Entry("a"));
    list.Add(Entry("b"));
    const std::unique_ptr<XMLUserList> clone = list.Clone();
    QCOMPARE(Names(*clone), (QStringList{"a", "b"}));
    // The clone takes over the counter too, so it would go on with id 3.
    QCOMPARE(clone->GlobalID(), 3);
    QCOMPARE(list.Clear(), 0);
    // Clear removes the entries but not the counter. The clone has its own entries and keeps them.
    QCOMPARE(list.GlobalID(), 3);
    QCOMPARE(Names(*clone), (QStringList{"a", "b"}));
}

QTEST_GUILESS_MAIN(tst_UserListFile)
#include "tst_userlistfile.moc"
