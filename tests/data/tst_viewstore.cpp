// viewinfo.xml through the view store.
#include "AccountFileFixture.h"
#include "XMLViewInfo.h"

#include <memory>

using TextMap = QMap<QString, QString>;

// Runs the static XMLViewInfo calls against a viewinfo.xml that the fixture provides. Some tests
// fill the file through the store and inspect the raw XML with WrittenXml; others write raw XML
// first and ask the store what it makes of it. Qt Test calls init and cleanup around every test
// function and data row, so ids start again from 0 unless a test writes its own file.
class tst_ViewStore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void groupsAndViewsShareTheCounter();
    void viewReadsBackItsWindows();
    void deletedGroupKeepsItsViews();
    void findElementRule_data();
    void findElementRule();
    void unknownIdLeavesFileUntouched();
    void groupIdsOrderAsText();
    void missingCounterIsRebuilt();
    void corruptFileIsReplacedAndKept();

private:
    // Builds a view record with the given number of windows. Window i gets WndNo i and DevID 10 +
    // i, so three windows carry devices 10, 11 and 12, which the read-back test compares.
    static VIEWINFO View(const QString& groupId, const QString& name, int windows);

    std::unique_ptr<AccountFileFixture> m_files;
};

VIEWINFO tst_ViewStore::View(const QString& groupId, const QString& name, int windows)
{
    VIEWINFO view;
    view.id = "99"; // not used by the store
    view.Groudid = groupId;
    view.ScreenNumber = "4";
    view.Name = name;
    for (int i = 0; i < windows; ++i)
        view.WndList.append({QString::number(i), "1", QString::number(10 + i), "0", "1", "0", ""});
    return view;
}

void tst_ViewStore::init()
{
    m_files = std::make_unique<AccountFileFixture>();
}

void tst_ViewStore::cleanup()
{
    // Destroys the old fixture before init builds the next. Assigning a new one over it would
    // construct the second while the first was still alive.
    m_files.reset();
}

void tst_ViewStore::groupsAndViewsShareTheCounter()
{
    XMLViewInfo::CreateDefault();
    QVERIFY(m_files->Read("viewinfo.xml").startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    // Groups and views draw ids from one counter. The group takes 0 and moves MaxID to 1; the view
    // added below takes 1 and moves it to 2.
    XMLViewInfo::AddGroup("ViewGroud");
    QCOMPARE(WrittenXml(m_files->Read("viewinfo.xml")).Attribute("Groud", "id"), QString("0"));
    QCOMPARE(WrittenXml(m_files->Read("viewinfo.xml")).Attribute("MaxID", "value"), QString("1"));
    XMLViewInfo::AddView(View("0", "lobby", 1));
    const WrittenXml written(m_files->Read("viewinfo.xml"));
    QCOMPARE(written.Attribute("monitor", "id"), QString("1"));
    QCOMPARE(written.Attribute("MaxID", "value"), QString("2"));
    // The lists compare in order, so a changed attribute order fails as well as a missing name.
    QCOMPARE(WrittenXml::AttributeNames(written.First("Groud")), (QStringList{"id", "Name"}));
    QCOMPARE(WrittenXml::AttributeNames(written.First("monitor")),
             (QStringList{"id", "Groudid", "ScreenNumber", "Name"}));
    QCOMPARE(WrittenXml::AttributeNames(written.First("Wnd")),
             (QStringList{"WndNo", "RealPlayType", "DevID", "ChannelNo", "PlayStatus", "ShowType", "NerverFocus"}));
    QVERIFY(XMLViewInfo::GroupNameExists("ViewGroud"));
    QVERIFY(XMLViewInfo::ViewNameExists("lobby"));
    QVERIFY(!XMLViewInfo::ViewNameExists("Lobby"));
}

void tst_ViewStore::viewReadsBackItsWindows()
{
    XMLViewInfo::AddGroup("g");
    XMLViewInfo::AddView(View("0", "three", 3));
    VIEWINFO read;
    XMLViewInfo::GetView("1", read);
    QCOMPARE(read.id, QString("1"));
    QCOMPARE(read.Groudid, QString("0"));
    QCOMPARE(read.ScreenNumber, QString("4"));
    QCOMPARE(read.Name, QString("three"));
    QCOMPARE(read.WndList.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(read.WndList.at(i).WndNo, QString::number(i));
        QCOMPARE(read.WndList.at(i).DevID, QString::number(10 + i));
    }
    // The list is not emptied first; an unknown id leaves the record alone.
    XMLViewInfo::GetView("1", read);
    // The second GetView appended the same three windows to the three already there: 3 + 3 = 6.
    QCOMPARE(read.WndList.size(), 6);
    VIEWINFO untouched = View("5", "x", 1);
    XMLViewInfo::GetView("7", untouched);
    QCOMPARE(untouched.Name, QString("x"));
    QCOMPARE(untouched.WndList.size(), 1);

    XMLViewInfo::RenameView("1", "renamed");
    QVERIFY(XMLViewInfo::ViewNameExists("renamed"));
    XMLViewInfo::DeleteView("1");
    // The windows go with their view, so no Wnd element may remain.
    QVERIFY(!WrittenXml(m_files->Read("viewinfo.xml")).First("Wnd"));
}

void tst_ViewStore::deletedGroupKeepsItsViews()
{
    XMLViewInfo::AddGroup("g");
    XMLViewInfo::AddView(View("0", "a", 0));
    XMLViewInfo::AddView(View("0", "b", 0));
    // Both views still carry Groudid 0 and are found by it, although the group itself is gone.
    XMLViewInfo::DeleteGroup("0");
    TextMap groups;
    XMLViewInfo::GetGroups(groups);
    QVERIFY(groups.isEmpty());
    TextMap views;
    XMLViewInfo::GetViewsOfGroup("0", views);
    QCOMPARE(views, (TextMap{{"1", "a"}, {"2", "b"}}));
}

void tst_ViewStore::findElementRule_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("found");
    QTest::newRow("top level") << "5" << true;
    QTest::newRow("inside a group that does not match") << "6" << false;
    QTest::newRow("inside another element") << "9" << true;
}

void tst_ViewStore::findElementRule()
{
    QFETCH(QString, id);
    QFETCH(bool, found);
    // Group 6 lies inside group 5, and the search does not descend into a Groud whose id differs.
    // Group 9 lies inside Extra, which is searched.
    m_files->Write("viewinfo.xml", "<ViewInfo><MaxID value=\"10\"/><ViewGroud>"
                                   "<Groud id=\"5\" Name=\"outer\"><Groud id=\"6\" Name=\"inner\"/></Groud>"
                                   "<Extra><Groud id=\"9\" Name=\"deep\"/></Extra>"
                                   "</ViewGroud><View/></ViewInfo>");
    XMLViewInfo::RenameGroup(id, "hit");
    QCOMPARE(XMLViewInfo::GroupNameExists("hit"), found);
}

void tst_ViewStore::unknownIdLeavesFileUntouched()
{
    XMLViewInfo::AddGroup("g");
    // Taken after AddGroup, so the comparison covers a file with content, byte for byte.
    const QByteArray before = m_files->Read("viewinfo.xml");
    XMLViewInfo::RenameGroup("42", "x");
    XMLViewInfo::DeleteGroup("42");
    XMLViewInfo::RenameView("42", "x");
    QCOMPARE(m_files->Read("viewinfo.xml"), before);
}

void tst_ViewStore::groupIdsOrderAsText()
{
    // Ids are text keys of a QMap: "10" sorts before "2" because '1' is less than '2'. Id 2 occurs
    // twice and the later name replaces the earlier.
    m_files->Write("viewinfo.xml", "<ViewInfo><MaxID value=\"11\"/><ViewGroud><Groud id=\"2\" Name=\"two\"/>"
                                   "<Groud id=\"10\" Name=\"ten\"/><Groud id=\"2\" Name=\"again\"/></ViewGroud>"
                                   "<View/></ViewInfo>");
    TextMap groups;
    XMLViewInfo::GetGroups(groups);
    QCOMPARE(groups.keys(), (QStringList{"10", "2"}));
    QCOMPARE(groups.value("2"), QString("again"));
}

void tst_ViewStore::missingCounterIsRebuilt()
{
    m_files->Write("viewinfo.xml", "<ViewInfo><ViewGroud><Groud id=\"3\" Name=\"g\"/></ViewGroud>"
                                   "<View><monitor id=\"7\" Groudid=\"3\" Name=\"v\"/></View></ViewInfo>");
    // Without MaxID the counter restarts above the highest id of groups and views together. View 7
    // beats group 3, so the new group gets 8 and 9 is stored.
    XMLViewInfo::AddGroup("next");
    TextMap groups;
    XMLViewInfo::GetGroups(groups);
    QCOMPARE(groups, (TextMap{{"3", "g"}, {"8", "next"}}));
    QCOMPARE(WrittenXml(m_files->Read("viewinfo.xml")).Attribute("MaxID", "value"), QString("9"));
}

void tst_ViewStore::corruptFileIsReplacedAndKept()
{
    const QByteArray corrupt = "<ViewInfo><MaxID value=\"4\"/><ViewGroud><Groud";
    m_files->Write("viewinfo.xml", corrupt);
    ExpectSetAsideWarning();
    TextMap groups;
    // Reading is enough to trigger the replacement: the new file starts at MaxID 0, and the broken
    // bytes survive unchanged under another name.
    XMLViewInfo::GetGroups(groups);
    QVERIFY(groups.isEmpty());
    QCOMPARE(WrittenXml(m_files->Read("viewinfo.xml")).Attribute("MaxID", "value"), QString("0"));
    const QStringList kept = m_files->KeptAside("viewinfo.xml");
    QCOMPARE(kept.size(), 1);
    QCOMPARE(m_files->Read(kept.first()), corrupt);
    // Id 0 shows that the 4 still legible in the broken file is not carried over.
    XMLViewInfo::AddGroup("first");
    QCOMPARE(WrittenXml(m_files->Read("viewinfo.xml")).Attribute("Groud", "id"), QString("0"));
}

// These tests touch files but no widgets, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(tst_ViewStore)
#include "tst_viewstore.moc"
