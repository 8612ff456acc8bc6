// What start-up did to Config.ini waits beside it until a user who logged in has been told.
#include "FileSizeLimit.h"
#include "FixtureTree.h"
#include "UntoldConfigRepairs.h"

#include <QDir>
#include <QtTest>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_untoldconfigrepairs {

namespace {

ConfigRepair SetAside(const QString& name)
{
    ConfigRepair repair;
    repair.keptAs = name;
    repair.settingsKept = true;
    repair.settingsReset = {QStringLiteral("Alarm/PopEmap"), QStringLiteral("Logs/AlarmLogSaveTime")};
    repair.unnamedLinesLeftOut = 3;
    repair.cutOff = true;
    repair.settingsMaybeLost = {QStringLiteral("Video/Renderer")};
    repair.cipherKeyRecovered = true;
    repair.unknownSkin = QStringLiteral("7");
    return repair;
}

bool Same(const ConfigRepair& a, const ConfigRepair& b)
{
    return a.keptAs == b.keptAs && a.settingsKept == b.settingsKept && a.settingsReset == b.settingsReset &&
           a.unnamedLinesLeftOut == b.unnamedLinesLeftOut && a.cutOff == b.cutOff &&
           a.settingsMaybeLost == b.settingsMaybeLost && a.cipherKeyRecovered == b.cipherKeyRecovered &&
           a.unknownSkin == b.unknownSkin;
}

} // namespace

class tst_UntoldConfigRepairs : public QObject
{
    Q_OBJECT
private slots:
    void keptAcrossStartsUntilForgotten();
    void nothingToTellKeepsNothing();
    void onlyTheLastAreKept();
    void unreadableFileCountsAsNone_data();
    void unreadableFileCountsAsNone();
    void toldThisRunWhenTheFileCannotTakeIt_data();
    void toldThisRunWhenTheFileCannotTakeIt();
};

// Each start reads the file anew: what one kept, the next finds whole, in order.
void tst_UntoldConfigRepairs::keptAcrossStartsUntilForgotten()
{
    FixtureTree tree;
    QVERIFY(QDir(tree.Root()).mkpath("Organization"));
    const ConfigRepair first = SetAside(tree.OrgFolder() + "/Config.ini.corrupt-20261216-004849");
    ConfigRepair second;
    second.unknownSkin = QStringLiteral("dark");
    UntoldConfigRepairs(tree.OrgFolder()).Keep(first);
    UntoldConfigRepairs(tree.OrgFolder()).Keep(second);

    const QList<ConfigRepair> kept = UntoldConfigRepairs(tree.OrgFolder()).All();
    QCOMPARE(kept.size(), 2);
    QVERIFY(Same(kept.at(0), first));
    QVERIFY(Same(kept.at(1), second));
    UntoldConfigRepairs(tree.OrgFolder()).Forget();
    QVERIFY(UntoldConfigRepairs(tree.OrgFolder()).All().isEmpty());
    QVERIFY(!QFileInfo::exists(UntoldConfigRepairs(tree.OrgFolder()).FilePath()));
}

void tst_UntoldConfigRepairs::nothingToTellKeepsNothing()
{
    FixtureTree tree;
    QVERIFY(QDir(tree.Root()).mkpath("Organization"));
    UntoldConfigRepairs untold(tree.OrgFolder());
    untold.Keep(ConfigRepair());
    QVERIFY(!QFileInfo::exists(untold.FilePath()));
    QVERIFY(untold.All().isEmpty());
    untold.Forget();
}

// A site whose starts all fail their login keeps only the last repairs, not one per start.
void tst_UntoldConfigRepairs::onlyTheLastAreKept()
{
    FixtureTree tree;
    QVERIFY(QDir(tree.Root()).mkpath("Organization"));
    UntoldConfigRepairs untold(tree.OrgFolder());
    for (int i = 0; i < 40; ++i)
        untold.Keep(SetAside(QStringLiteral("copy %1").arg(i)));
    const QList<ConfigRepair> kept = untold.All();
    QCOMPARE(kept.size(), 16);
    QCOMPARE(kept.constFirst().keptAs, QString("copy 24"));
    QCOMPARE(kept.constLast().keptAs, QString("copy 39"));
}

void tst_UntoldConfigRepairs::unreadableFileCountsAsNone_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut") << QByteArray("[{\"keptAs\": \"/x/Config.ini.corrupt-1\", \"settingsK");
    QTest::newRow("not a list") << QByteArray("{\"keptAs\": \"/x\"}");
    QTest::newRow("random bytes") << QByteArray("\x01\xff\xfe\x7f{[", 6);
    QTest::newRow("entries with nothing to tell") << QByteArray("[1, \"a\", {}, {\"settingsKept\": true}]");
}

// Whatever the file holds, nothing made up is told, and a repair kept after it is kept whole.
void tst_UntoldConfigRepairs::unreadableFileCountsAsNone()
{
    QFETCH(QByteArray, content);
    FixtureTree tree;
    tree.WriteFile("Organization/ConfigRepairs.json", content);
    UntoldConfigRepairs untold(tree.OrgFolder());
    QVERIFY(untold.All().isEmpty());
    const ConfigRepair repair = SetAside("/x/Config.ini.corrupt-2");
    untold.Keep(repair);
    const QList<ConfigRepair> kept = untold.All();
    QCOMPARE(kept.size(), 1);
    QVERIFY(Same(kept.constFirst(), repair));
}

void tst_UntoldConfigRepairs::toldThisRunWhenTheFileCannotTakeIt_data()
{
    QTest::addColumn<bool>("folderInPlace");
    // A full disk: the new file's writes fail past a few bytes.
    QTest::newRow("file-size limit") << false;
    QTest::newRow("folder in the file's place") << true;
}

// The repair of this start is told whatever the file does; an earlier start's, in a file that
// stays as it was, with it; a file that could be written holds both again (the neighbour).
void tst_UntoldConfigRepairs::toldThisRunWhenTheFileCannotTakeIt()
{
    QFETCH(bool, folderInPlace);
    FixtureTree tree;
    const ConfigRepair earlier = SetAside("/x/Config.ini.corrupt-1");
    const ConfigRepair now = SetAside("/x/Config.ini.corrupt-2");
    QVERIFY(QDir().mkpath(tree.OrgFolder()));
    UntoldConfigRepairs untold(tree.OrgFolder());
    QList<ConfigRepair> expected;
    if (folderInPlace) {
        QVERIFY(QDir().mkpath(untold.FilePath() + QStringLiteral("/inside")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be read")));
    } else {
        QVERIFY(UntoldConfigRepairs(tree.OrgFolder()).Keep(earlier));
        expected << earlier;
    }
    QByteArray before;
    if (QFile file(untold.FilePath()); !folderInPlace && file.open(QIODevice::ReadOnly))
        before = file.readAll();

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ConfigRepairs.json cannot be written "
                                                                         "\\(.+\\): .* told only in this run")));
    bool kept = true;
    {
        const FileSizeLimit limit(32);
        kept = untold.Keep(now);
    }
    QVERIFY(!kept);
    expected << now;
    if (folderInPlace) {
        QVERIFY(QFileInfo(untold.FilePath() + QStringLiteral("/inside")).isDir());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be read")));
    } else {
        QFile file(untold.FilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
    const QList<ConfigRepair> told = untold.All();
    QCOMPARE(told.size(), expected.size());
    for (int i = 0; i < told.size(); ++i)
        QVERIFY2(Same(told.at(i), expected.at(i)), qPrintable(told.at(i).keptAs));

    if (folderInPlace)
        return;
    // Written at the next chance, with this run's repair in it.
    const ConfigRepair later = SetAside("/x/Config.ini.corrupt-3");
    QVERIFY(untold.Keep(later));
    expected << later;
    const QList<ConfigRepair> fromFile = UntoldConfigRepairs(tree.OrgFolder()).All();
    QCOMPARE(fromFile.size(), expected.size());
    QCOMPARE(untold.All().size(), expected.size());
    for (int i = 0; i < fromFile.size(); ++i)
        QVERIFY2(Same(fromFile.at(i), expected.at(i)), qPrintable(fromFile.at(i).keptAs));
    untold.Forget();
    QVERIFY(untold.All().isEmpty());
}

QTEST_GUILESS_MAIN(tst_UntoldConfigRepairs)
} // namespace tst_untoldconfigrepairs

#include "tst_untoldconfigrepairs.moc"
