// The about box from Config.ini's About group, in both skins.
#include "CAboutDialog.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "FixtureTree.h"
#include "SkinStaging.h"

#include <QLabel>
#include <QtTest>

namespace {
// Both arrays and the "shown" column run in parallel: index i means the same row in each. The
// names here are also the keys of the About group and part of the label names, so their spelling
// has to match exactly.
const char* const kRows[] = {"Name", "Version", "RealseData", "Email", "Home", "Contact"};
const char* const kRowWidgets[] = {"NameWnd", "VersionWnd", "RealseDataWnd", "EmailWnd", "HomeWnd", "ContactWnd"};
} // namespace

class tst_AboutDialog : public QObject
{
    Q_OBJECT
private slots:
    void rows_data();
    void rows();
};

void tst_AboutDialog::rows_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QByteArray>("about");
    // One entry per row: the value shown, or no entry's text (null) for a hidden row.
    QTest::addColumn<QStringList>("shown");
    // Null strings, not empty ones: rows() tells a hidden row from a shown one by isNull().
    const QStringList none = {QString(), QString(), QString(), QString(), QString(), QString()};
    QTest::newRow("no About group, dark") << 1 << QByteArray() << none;
    QTest::newRow("no About group, white") << 2 << QByteArray() << none;
    QTest::newRow("every value") << 1
                                 << QByteArray("[About]\nName=Welo\nVersion=1.2.3\nRealseData=2026-12-01\n"
                                               "Email=help@example.org\nHome=example.org\nContact=+1 555 0100\n")
                                 << QStringList{"Welo", "1.2.3", "2026-12-01", "help@example.org", "example.org",
                                                "+1 555 0100"};
    // Blanks are a value; a language key as value stays untranslated; markup is shown as text.
    QTest::newRow("blanks, key and markup") << 2 << QByteArray("[About]\nName=\"   \"\nVersion=Main.About\nHome=<b>x</b>\n")
                                            << QStringList{"   ", "Main.About", QString(), QString(), "<b>x</b>", QString()};
}

void tst_AboutDialog::rows()
{
    QFETCH(int, style);
    QFETCH(QByteArray, about);
    QFETCH(QStringList, shown);
    FixtureTree tree;
    StageSkins(tree, style);
    // Replaces the Config.ini that StageSkins() wrote, repeating its groups and adding the About
    // text. This comes before the context and the language lookup are set up from the tree.
    tree.WriteConfig(QByteArray("[System]\nLanguage=English\n[style]\nstyle=") + QByteArray::number(style) + "\n" + about);
    CGlobalContext::CreateInstance(tree.ProgramFolder());
    LoadEnglish(tree);

    CAboutDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* icon = dialog.findChild<QLabel*>("labIcon");
    QVERIFY(icon->isVisible());
    QCOMPARE(icon->pixmap().size(), QSize(96, 96));
    QCOMPARE(dialog.findChild<QLabel*>("labtitle")->text(), TranslateKey("Main.About"));
    // Guards the comparison above, which would also hold if the key came back untranslated on both
    // sides.
    QVERIFY(TranslateKey("Main.About") != "Main.About");
    for (int i = 0; i < 6; ++i) {
        const QString name = QLatin1String(kRows[i]);
        auto* row = dialog.findChild<QWidget*>(QLatin1String(kRowWidgets[i]));
        QVERIFY2(row, kRowWidgets[i]);
        // A value of three blanks is not null, so its row must be visible; a null entry must leave
        // the row hidden.
        QCOMPARE(row->isVisible(), !shown.at(i).isNull());
        // The value label's name is built from the key: "Version" gives "labVersion_d", while
        // "labVersion" is the caption checked after the loop.
        if (!shown.at(i).isNull())
            QCOMPARE(dialog.findChild<QLabel*>("lab" + name + "_d")->text(), shown.at(i));
    }
    QCOMPARE(dialog.findChild<QLabel*>("labVersion")->text(), TranslateKey("Main.Version:"));
    // The dialog and the tree are locals and still exist here; they are destroyed after the
    // context is released.
    CGlobalContext::ReleaseInstance();
}

QTEST_MAIN(tst_AboutDialog)
#include "tst_aboutdialog.moc"
