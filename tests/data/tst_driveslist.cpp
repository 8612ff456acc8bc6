// The drive list and its file.
#include "AccountFileFixture.h"
#include "XMLDrivesInfo.h"

#include <memory>

// Checks a list of drive paths that holds no path twice and is read from and saved to an XML file.
// Before a test, init makes a new AccountFileFixture, through which the test writes, reads and
// names its files, and cleanup releases it. Contents are mostly compared through Paths, which
// collects them with GetFirst and GetNext, so a fault in the walk would show in the other tests
// too.
class tst_DrivesList : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pathsAreKeptOnce();
    void loadResults_data();
    void loadResults();
    void emptyListRoundTrips();
    void walk();

private:
    static QStringList Paths(XMLDrivesInfo& drives)
    {
        QStringList paths;
        QString path;
        // A result of 0 means that path was filled in, and any other value ends the loop, so an
        // empty list gives an empty result.
        for (int result = drives.GetFirst(path); result == 0; result = drives.GetNext(path))
            paths << path;
        return paths;
    }

    std::unique_ptr<AccountFileFixture> m_files;
};

void tst_DrivesList::init()
{
    m_files = std::make_unique<AccountFileFixture>();
}

void tst_DrivesList::cleanup()
{
    m_files.reset();
}

void tst_DrivesList::pathsAreKeptOnce()
{
    XMLDrivesInfo drives;
    QVERIFY(drives.Add("/mnt/a"));
    QVERIFY(!drives.Add("/mnt/a"));
    // Letter case counts, so this is a second entry, and removing the lower-case path leaves it in
    // place.
    QVERIFY(drives.Add("/MNT/A"));
    QVERIFY(drives.Contains("/MNT/A"));
    drives.Remove("/mnt/a");
    QCOMPARE(Paths(drives), QStringList{"/MNT/A"});
}

void tst_DrivesList::loadResults_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("repeated path") << QByteArray("<DrivesInfo><Drive FilePath=\"/mnt/a\"/><Drive FilePath=\"/mnt/b\"/>"
                                                 "<Drive FilePath=\"/mnt/a\"/></DrivesInfo>")
                                   << 0 << QStringList{"/mnt/a", "/mnt/b"};
    // The missing path is reported through the result, but the path read before it stays in the
    // list.
    QTest::newRow("path missing") << QByteArray("<DrivesInfo><Drive FilePath=\"/mnt/a\"/><Drive/></DrivesInfo>")
                                  << int(XMLDrivesInfo::kDriveWithoutPath) << QStringList{"/mnt/a"};
    QTest::newRow("no root") << QByteArray("<Drives/>") << int(XMLDrivesInfo::kNoRoot) << QStringList{};
    QTest::newRow("unicode") << QString("<DrivesInfo><Drive FilePath=\"/媒体/录像\"/></DrivesInfo>").toUtf8() << 0
                             << QStringList{"/媒体/录像"};
}

void tst_DrivesList::loadResults()
{
    QFETCH(QByteArray, content);
    QFETCH(int, result);
    m_files->Write("drives.xml", content);
    XMLDrivesInfo drives;
    // No row expects this path: even a file without the right root empties the list before Load
    // returns its error.
    drives.Add("/before");
    QCOMPARE(drives.Load(m_files->Path("drives.xml")), result);
    QTEST(Paths(drives), "paths");
}

void tst_DrivesList::emptyListRoundTrips()
{
    XMLDrivesInfo drives;
    QCOMPARE(drives.Save(QString()), int(XMLDrivesInfo::kNoPath));
    QCOMPARE(drives.Save(m_files->Path("drives.xml")), 0);
    const QByteArray text = m_files->Read("drives.xml");
    QVERIFY(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    QVERIFY(WrittenXml(text).Root());
    QVERIFY(!WrittenXml(text).Root()->FirstChildElement());

    XMLDrivesInfo read;
    read.Add("/kept");
    // A file that cannot be read leaves the list as it was, unlike one with a wrong root. Only the
    // next, successful load of an empty list removes "/kept".
    QCOMPARE(read.Load(m_files->Path("missing.xml")), int(XMLDrivesInfo::kFileError));
    QCOMPARE(Paths(read), QStringList{"/kept"});
    QCOMPARE(read.Load(m_files->Path("drives.xml")), 0);
    QVERIFY(Paths(read).isEmpty());
}

void tst_DrivesList::walk()
{
    XMLDrivesInfo drives;
    QString path;
    QCOMPARE(drives.GetFirst(path), -1);
    drives.Add("/a");
    drives.Add("/b");
    QCOMPARE(drives.GetFirst(path), 0);
    QCOMPARE(drives.GetNext(path), 0);
    QCOMPARE(path, QString("/b"));
    QCOMPARE(drives.GetNext(path), -1);
    // Asking again past the end gives -1 once more, and path keeps the last one found.
    QCOMPARE(drives.GetNext(path), -1);
    QCOMPARE(path, QString("/b"));
}

QTEST_GUILESS_MAIN(tst_DrivesList)
#include "tst_driveslist.moc"
