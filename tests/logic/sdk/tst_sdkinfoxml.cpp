// The SDK description file: which entries are kept, refused or replaced, and the factories
// offered to the data store.
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CSdkInfoXml.h"
#include "OfferedSdkFactories.h"
#include "SdkFolderFixture.h"

#include <QtTest>

namespace {

// The description has two top elements side by side and no common root, so the reader has to
// accept a second element after the first one ends.
QByteArray Description(const QByteArray& netTotal, const QByteArray& playTotal)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NetSDK>" + netTotal + "</NetSDK>\n<PlaySDK>" + playTotal +
           "</PlaySDK>\n";
}

// The number is given apart from the entries, so a row can make the two disagree.
QByteArray Total(int number, const QByteArray& entries)
{
    return "<Total Number=\"" + QByteArray::number(number) + "\">" + entries + "</Total>";
}

// Attributes go in as raw text, which lets a row leave one out or give it a senseless value. The
// children are the Filepath elements naming further files the library needs.
QByteArray NetEntry(const QByteArray& attributes, const QByteArray& children = QByteArray())
{
    return "<NetSDKName " + attributes + ">" + children + "</NetSDKName>";
}

QByteArray PlayEntry(const QByteArray& attributes)
{
    return "<PlaySDKName " + attributes + "/>";
}

// The play half for rows that are about the network half. It shows up in their expected values as
// "3/libP.so/.".
const QByteArray kPlay3 = Total(1, PlayEntry("path=\"libP.so\" fac=\"3\" Dirpath=\".\""));

// Writes each kept entry as fac/decode/path/Dirpath/Info. A text that was missing leaves its place
// empty: "1/0/libA.so/./" has no Info, "2/4/libB.so//second" has no Dirpath.
QStringList NetRows(const CSdkInfoXml& info)
{
    QStringList rows;
    for (const NETSDKINFO& entry : info.NetSdkInfos())
        rows << QStringLiteral("%1/%2/%3/%4/%5")
                    .arg(entry.fac)
                    .arg(entry.decode)
                    .arg(entry.path, entry.Dirpath, entry.Info);
    return rows;
}

// The same for the play table, as fac/path/Dirpath.
QStringList PlayRows(const CSdkInfoXml& info)
{
    QStringList rows;
    for (const PLAYSDKINFO& entry : info.PlaySdkInfos())
        rows << QStringLiteral("%1/%2/%3").arg(entry.fac).arg(entry.path, entry.Dirpath);
    return rows;
}

} // namespace

class tst_SdkInfoXml : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void readsEntries_data();
    void readsEntries();
    void unreadableDescription_data();
    void unreadableDescription();
    void secondLoadReplacesNetworkTableOnly();
    void pathsInsideSdkFolder_data();
    void pathsInsideSdkFolder();

private:
    // A member and not a local of initTestCase, because the global context is created with its
    // folder and is used by the cases that follow.
    FixtureTree m_contextFixture;
};

void tst_SdkInfoXml::initTestCase()
{
    CGlobalContext::CreateInstance(m_contextFixture.ProgramFolder());
}

// Each case starts with an empty list of factories in the store.
void tst_SdkInfoXml::init()
{
    CDataCenter::ReleaseInstance();
}

// The columns are the description text, the files to create in the SDK folder before loading, the
// expected return value of Load, the kept network and play entries in the form of NetRows and
// PlayRows, and the factories offered to the data store as "fac:Info".
void tst_SdkInfoXml::readsEntries_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("sdkFiles");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("net");
    QTest::addColumn<QStringList>("play");
    QTest::addColumn<QStringList>("factories");

    // The complete entry that many rows reuse. When it is kept it reads "0/3/libA.so/./A" and
    // offers "0:A".
    const QByteArray a0 = NetEntry("path=\"libA.so\" fac=\"0\" Dirpath=\".\" Info=\"A\" decode=\"3\"");
    QTest::newRow("network and play entry")
        << Description(Total(1, a0), kPlay3) << QStringList() << 0 << QStringList("0/3/libA.so/./A")
        << QStringList("3/libP.so/.") << QStringList("0:A");
    QTest::newRow("Info missing: kept, offered without a name")
        << Description(Total(1, NetEntry("path=\"libA.so\" fac=\"1\" Dirpath=\".\" decode=\"0\"")), kPlay3)
        << QStringList() << 0 << QStringList("1/0/libA.so/./") << QStringList("3/libP.so/.") << QStringList("1:");
    // The incomplete entry comes first and Number is 2, so the row also shows that reading goes on
    // after a dropped entry.
    QTest::newRow("decode missing: dropped")
        << Description(Total(2, NetEntry("path=\"libB.so\" fac=\"1\" Info=\"B\"") + a0), kPlay3) << QStringList() << 0
        << QStringList("0/3/libA.so/./A") << QStringList("3/libP.so/.") << QStringList("0:A");
    QTest::newRow("Number 1 with two entries: first only")
        << Description(Total(1, a0 + NetEntry("path=\"libB.so\" fac=\"1\" Info=\"B\" decode=\"0\"")), kPlay3)
        << QStringList() << 0 << QStringList("0/3/libA.so/./A") << QStringList("3/libP.so/.") << QStringList("0:A");
    // The first entry lacks Info and decode and is dropped, but it has used up the single place
    // that Number 1 allows. The complete entry after it is never reached.
    QTest::newRow("a dropped entry still counts towards Number")
        << Description(Total(1, NetEntry("path=\"libB.so\" fac=\"1\"") + a0), kPlay3) << QStringList() << 0
        << QStringList() << QStringList("3/libP.so/.") << QStringList();
    // Both tables are keyed by fac, so the second entry takes the place of the first, and the
    // store is offered one name for factory 2. None of these network entries has a Dirpath: unlike
    // a play entry, a network entry is kept without it.
    QTest::newRow("duplicate fac: the later wins")
        << Description(Total(2, NetEntry("path=\"libA.so\" fac=\"2\" Info=\"first\" decode=\"3\"") +
                                    NetEntry("path=\"libB.so\" fac=\"2\" Info=\"second\" decode=\"4\"")),
                       Total(2, PlayEntry("path=\"libP.so\" fac=\"3\" Dirpath=\"a\"") +
                                    PlayEntry("path=\"libQ.so\" fac=\"3\" Dirpath=\"b\"")))
        << QStringList() << 0 << QStringList("2/4/libB.so//second") << QStringList("3/libQ.so/b")
        << QStringList("2:second");
    // Number covers all three entries, so 10 and -1 are left out because of their range. 9 is the
    // highest id that is kept.
    QTest::newRow("network fac outside 0-9: refused")
        << Description(Total(3, NetEntry("path=\"libA.so\" fac=\"10\" Info=\"ten\" decode=\"0\"") +
                                    NetEntry("path=\"libB.so\" fac=\"-1\" Info=\"minus\" decode=\"0\"") +
                                    NetEntry("path=\"libC.so\" fac=\"9\" Info=\"nine\" decode=\"0\"")),
                       kPlay3)
        << QStringList() << 0 << QStringList("9/0/libC.so//nine") << QStringList("3/libP.so/.")
        << QStringList("9:nine");
    // A text that is no number does not drop the entry: "x1" becomes factory 0 and "y" becomes
    // decode 0.
    QTest::newRow("fac that is no number reads as 0")
        << Description(Total(1, NetEntry("path=\"libA.so\" fac=\"x1\" Info=\"A\" decode=\"y\"")), kPlay3)
        << QStringList() << 0 << QStringList("0/0/libA.so//A") << QStringList("3/libP.so/.") << QStringList("0:A");
    // Of the two further files dep1.so exists and dep2.so does not. One missing file is enough to
    // drop the whole entry, and its factory is not offered either.
    QTest::newRow("present library with missing Filepath: dropped")
        << Description(Total(1, NetEntry("path=\"libA.so\" fac=\"0\" Info=\"A\" decode=\"3\"",
                                         "<Filepath path=\"dep1.so\"/><Filepath path=\"dep2.so\"/>")),
                       kPlay3)
        << QStringList({"libA.so", "dep1.so"}) << 0 << QStringList() << QStringList("3/libP.so/.") << QStringList();
    // A Filepath may name a file in a sub-folder of the SDK folder.
    QTest::newRow("present library with its Filepath files: kept")
        << Description(Total(1, NetEntry("path=\"libA.so\" fac=\"0\" Info=\"A\" decode=\"3\"",
                                         "<Filepath path=\"dep1.so\"/><Filepath path=\"sub/dep2.so\"/>")),
                       kPlay3)
        << QStringList({"libA.so", "dep1.so", "sub/dep2.so"}) << 0 << QStringList("0/3/libA.so//A")
        << QStringList("3/libP.so/.") << QStringList("0:A");
    // Here dep1.so is missing as well, but since libA.so is not there the further files are not
    // checked and the entry stays.
    QTest::newRow("absent library: Filepath not looked at")
        << Description(
               Total(1, NetEntry("path=\"libA.so\" fac=\"0\" Info=\"A\" decode=\"3\"", "<Filepath path=\"dep1.so\"/>")),
               kPlay3)
        << QStringList() << 0 << QStringList("0/3/libA.so//A") << QStringList("3/libP.so/.") << QStringList("0:A");
    QTest::newRow("Filepath without path: dropped")
        << Description(Total(1, NetEntry("path=\"libA.so\" fac=\"0\" Info=\"A\" decode=\"3\"", "<Filepath/>")), kPlay3)
        << QStringList("libA.so") << 0 << QStringList() << QStringList("3/libP.so/.") << QStringList();
    // The path "../SDK/dep1.so" would lead back to a file that does exist, so it is the form of
    // the path that counts and not whether the file is found. An absolute path is treated the same
    // way.
    QTest::newRow("Filepath leaving the SDK folder: dropped")
        << Description(Total(2, NetEntry("path=\"libA.so\" fac=\"0\" Info=\"A\" decode=\"3\"",
                                         "<Filepath path=\"../SDK/dep1.so\"/>") +
                                    NetEntry("path=\"libA.so\" fac=\"1\" Info=\"B\" decode=\"3\"",
                                             "<Filepath path=\"/etc/hostname\"/>")),
                       kPlay3)
        << QStringList({"libA.so", "dep1.so"}) << 0 << QStringList() << QStringList("3/libP.so/.") << QStringList();
    // The path would reach the existing libA.so. Had it been looked up, the missing Filepath file
    // would have dropped the entry; that it is kept shows that no lookup took place.
    QTest::newRow("library path leaving the SDK folder: kept, never probed")
        << Description(Total(1, NetEntry("path=\"../SDK/libA.so\" fac=\"0\" Info=\"A\" decode=\"3\"",
                                         "<Filepath path=\"missing.so\"/>")),
                       kPlay3)
        << QStringList("libA.so") << 0 << QStringList("0/3/../SDK/libA.so//A") << QStringList("3/libP.so/.")
        << QStringList("0:A");
    // A play entry needs its Dirpath. The limit of 0 to 9 holds for network ids alone, so play id
    // 11 is kept.
    QTest::newRow("play entry without Dirpath: dropped; play fac not limited")
        << Description(Total(1, a0), Total(2, PlayEntry("path=\"libP.so\" fac=\"4\"") +
                                                  PlayEntry("path=\"libQ.so\" fac=\"11\" Dirpath=\"q\"")))
        << QStringList() << 0 << QStringList("0/3/libA.so/./A") << QStringList("11/libQ.so/q") << QStringList("0:A");
    // An absent Total is not an error: Load still returns 0 and the play half is read.
    QTest::newRow("no Total: nothing of that kind") << Description(QByteArray(), kPlay3) << QStringList() << 0
                                                    << QStringList() << QStringList("3/libP.so/.") << QStringList();
    QTest::newRow("Total without Number: nothing of that kind")
        << Description("<Total>" + a0 + "</Total>", kPlay3) << QStringList() << 0 << QStringList()
        << QStringList("3/libP.so/.") << QStringList();
    QTest::newRow("negative Number: nothing of that kind")
        << Description(Total(-1, a0), kPlay3) << QStringList() << 0 << QStringList() << QStringList("3/libP.so/.")
        << QStringList();
    // Both top elements have to be present. The play half is complete here, yet nothing of it is
    // kept.
    QTest::newRow("NetSDK missing: nothing read") << QByteArray("<PlaySDK>" + kPlay3 + "</PlaySDK>") << QStringList()
                                                  << -201 << QStringList() << QStringList() << QStringList();
    // The network half comes first in the text and is complete, yet it reaches neither the table
    // nor the data store, so a missing play element has to be noticed before entries are taken
    // over.
    QTest::newRow("PlaySDK missing: nothing read")
        << QByteArray("<NetSDK>" + Total(1, a0) + "</NetSDK>") << QStringList() << -201 << QStringList()
        << QStringList() << QStringList();
    // 300 letters are cut to 255, in the table and in the name offered to the store alike. Each
    // letter is one byte, so bytes and characters count the same here.
    const QByteArray longInfo(300, 'i');
    QTest::newRow("texts cut to 255 bytes")
        << Description(Total(1, NetEntry("path=\"libA.so\" fac=\"0\" Info=\"" + longInfo + "\" decode=\"3\"")), kPlay3)
        << QStringList() << 0 << QStringList("0/3/libA.so//" + QString(255, QLatin1Char('i')))
        << QStringList("3/libP.so/.") << QStringList("0:" + QString(255, QLatin1Char('i')));
}

void tst_SdkInfoXml::readsEntries()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, sdkFiles);
    QFETCH(int, result);
    QFETCH(QStringList, net);
    QFETCH(QStringList, play);
    QFETCH(QStringList, factories);

    SdkFolderFixture fixture;
    fixture.WriteSdkInfo(xml);
    // The files have to exist before Load runs, since Load looks for them while it reads the
    // entries.
    for (const QString& file : sdkFiles)
        fixture.TouchSdkFile(file);
    CSdkInfoXml info;
    // The message has to be announced before Load logs it. Qt Test also fails the case when an
    // announced message does not come, so this checks that the warning is really given.
    if (result == CSdkInfoXml::SDK_SECTION_MISSING)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "SDKInfo.xml lacks its (Net|Play)SDK element: no device SDK is loaded")));
    QCOMPARE(info.Load(fixture.SdkFolder() + QStringLiteral("/SDKInfo.xml")), result);
    QCOMPARE(NetRows(info), net);
    QCOMPARE(PlayRows(info), play);
    QCOMPARE(OfferedSdkFactories(), factories);
}

// An empty warning means that no message is announced. Brackets are escaped because the text is
// used as a regular expression.
void tst_SdkInfoXml::unreadableDescription_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("writeFile");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result");
    // What the log says: why no device can be reached.
    QTest::addColumn<QString>("warning");
    // An empty path has its own code, -101, and is not logged as an unreadable file.
    QTest::newRow("no path") << QByteArray() << false << QString() << -101 << QString();
    QTest::newRow("no file") << QByteArray() << false << QStringLiteral("SDKInfo.xml") << -102
                             << QStringLiteral("SDKInfo.xml cannot be read \\(.+\\): no device SDK is loaded");
    // The elements are never closed. The return value is the same as for a missing file, and just
    // the reason in the brackets of the warning tells the two apart.
    QTest::newRow("not XML") << QByteArray("<NetSDK><Total Number=\"1\">") << true << QStringLiteral("SDKInfo.xml")
                             << -102
                             << QStringLiteral("SDKInfo.xml cannot be read \\(.*XML_ERROR.*\\): no device SDK is loaded");
}

void tst_SdkInfoXml::unreadableDescription()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, writeFile);
    QFETCH(QString, name);
    QFETCH(int, result);
    QFETCH(QString, warning);
    SdkFolderFixture fixture;
    if (writeFile)
        fixture.WriteSdkInfo(content);
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    CSdkInfoXml info;
    // An empty name passes an empty path to Load. Otherwise the path lies in the fixture's folder,
    // where the file exists only if the row asked for it.
    QCOMPARE(info.Load(name.isEmpty() ? QString() : fixture.SdkFolder() + QLatin1Char('/') + name), result);
    // A failed reading leaves both tables and the list of factories empty.
    QVERIFY(info.NetSdkInfos().isEmpty());
    QVERIFY(info.PlaySdkInfos().isEmpty());
    QCOMPARE(OfferedSdkFactories(), QStringList());
}

// A second reading starts the network table afresh but only replaces play entries by id.
void tst_SdkInfoXml::secondLoadReplacesNetworkTableOnly()
{
    SdkFolderFixture first;
    first.WriteSdkInfo(Description(Total(1, NetEntry("path=\"libA.so\" fac=\"0\" Info=\"A\" decode=\"3\"")),
                                   Total(2, PlayEntry("path=\"libP.so\" fac=\"3\" Dirpath=\".\"") +
                                                PlayEntry("path=\"libQ.so\" fac=\"4\" Dirpath=\".\""))));
    SdkFolderFixture second;
    second.WriteSdkInfo(Description(Total(1, NetEntry("path=\"libB.so\" fac=\"1\" Info=\"B\" decode=\"4\"")),
                                    Total(1, PlayEntry("path=\"libR.so\" fac=\"4\" Dirpath=\"r\""))));
    // One object does both readings, so what the first left behind can be seen after the second.
    CSdkInfoXml info;
    QCOMPARE(info.Load(first.SdkFolder() + QStringLiteral("/SDKInfo.xml")), 0);
    QCOMPARE(info.Load(second.SdkFolder() + QStringLiteral("/SDKInfo.xml")), 0);
    QCOMPARE(NetRows(info), QStringList("1/4/libB.so//B"));
    // Play id 3 appears only in the first description and stays. Id 4 is in both and now has the
    // library and folder of the second. Network factory 0 is gone, as the line above shows.
    QCOMPARE(PlayRows(info), QStringList({"3/libP.so/.", "4/libR.so/r"}));
}

void tst_SdkInfoXml::pathsInsideSdkFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("inside");
    QTest::newRow("file") << "libNySDK.so" << true;
    QTest::newRow("sub-folder") << "vendor/libX.so" << true;
    // Two dots count as a parent step when they make up a whole part of the path, not inside a
    // file name.
    QTest::newRow("dots in a name") << "lib..x.so" << true;
    QTest::newRow("absolute") << "/usr/lib/libX.so" << false;
    // A backslash counts as a separator on every platform, so Windows forms are refused on Linux
    // too.
    QTest::newRow("backslash root") << "\\lib\\x.dll" << false;
    QTest::newRow("drive letter") << "C:\\x.dll" << false;
    QTest::newRow("parent step") << "../libX.so" << false;
    // The first step up cancels "a" and the second one leaves the SDK folder, although the path
    // does not begin with "..".
    QTest::newRow("parent step inside") << "a/../../libX.so" << false;
    QTest::newRow("parent step with backslash") << "a\\..\\..\\x.dll" << false;
}

void tst_SdkInfoXml::pathsInsideSdkFolder()
{
    QFETCH(QString, path);
    QFETCH(bool, inside);
    // A static function that judges the text of the path: no file or folder is set up for these
    // rows.
    QCOMPARE(CSdkInfoXml::IsInsideSdkFolder(path), inside);
}

QTEST_GUILESS_MAIN(tst_SdkInfoXml)
#include "tst_sdkinfoxml.moc"
