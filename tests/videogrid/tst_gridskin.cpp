// The grid library's skin settings, its shared colours, the enumerations of its interface and
// its text lookup.
#include "CMosaiqResource.h"
#include "CMosaiqSkin.h"
#include "GridFixture.h"
#include "MosaiqTypes.h"
#include "TranslateText.h"

#include <QtTest>

// The skin tests build a GridFixture first, because its constructor creates the instance that
// CMosaiqSkin::GetInstance then returns. The language test instead depends on state that lasts for
// the whole process: it expects that no text has been loaded, so no other test of this class may
// set a language file.
class tst_GridSkin : public QObject
{
    Q_OBJECT
private slots:
    void skinFromConfig_data();
    void skinFromConfig();
    void noOrganisationFolder();
    void styleSheetNamesSkinPictures();
    void resourceRebuiltWithSameColour();
    void enumValues_data();
    void enumValues();
    void firstLanguageFileWins();
};

void tst_GridSkin::skinFromConfig_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("skinFolder");

    QTest::newRow("style 1") << QByteArray("[style]\nstyle=1\n") << 1 << "ResourcesBlank";
    QTest::newRow("style 2") << QByteArray("[style]\nstyle=2\n") << 2 << "ResourcesWhite";
    QTest::newRow("names in other case") << QByteArray("[Style]\nStyle=2\n") << 2 << "ResourcesWhite";
    QTest::newRow("other value") << QByteArray("[style]\nstyle=3\n") << 0 << "";
    // The row without a style still needs some text: GridFixture takes an empty one as the wish
    // for no organisation folder, which is a different case with its own test.
    QTest::newRow("no key") << QByteArray("[System]\nLanguage=English\n") << 0 << "";
}

void tst_GridSkin::skinFromConfig()
{
    QFETCH(QByteArray, config);
    QFETCH(int, style);
    QFETCH(QString, skinFolder);
    // Stands before GetInstance and lives to the end of the test, as the expected paths below are
    // taken from its tree.
    GridFixture fixture(config);
    const CMosaiqSkin* skin = CMosaiqSkin::GetInstance();

    QCOMPARE(skin->m_nStyle, style);
    // absolutePath tidies the path text but does not resolve symbolic links, so both sides have to
    // name the folder by the same route.
    QCOMPARE(skin->m_strOrgPath, QDir(fixture.Tree().OrgFolder()).absolutePath());
    QCOMPARE(skin->m_strSplitInfoPath, skin->m_strOrgPath + "/SplitInfo.xml");
    if (skinFolder.isEmpty()) {
        // No skin chosen: no style sheets to be found.
        QVERIFY(skin->m_strQssPath.isEmpty());
    } else {
        const QString expected = QDir(fixture.Tree().Root() + "/" + skinFolder).absolutePath();
        QCOMPARE(skin->m_strSkinPath, expected);
        QCOMPARE(skin->m_strQssPath, expected + "/Qss");
    }
}

// The style 1 passed here has no effect: without an organisation the fixture hands on an empty
// text and writes no Config.ini, so the style stays 0.
void tst_GridSkin::noOrganisationFolder()
{
    GridFixture fixture(1, false);
    const CMosaiqSkin* skin = CMosaiqSkin::GetInstance();
    QVERIFY(skin->m_strOrgPath.isEmpty());
    QCOMPARE(skin->m_nStyle, 0);
    QVERIFY(skin->m_strQssPath.isEmpty());
}

// The sheet holds the literal characters .*? where the skin folder belongs, and ReadStyleSheet
// puts the folder in their place. Two rules are written, so that replacing just the first mark, or
// swallowing the text between the two, would show.
void tst_GridSkin::styleSheetNamesSkinPictures()
{
    GridFixture fixture(2);
    fixture.Tree().WriteFile(
        "ResourcesWhite/Qss/liveviewsheet.qss",
        "QToolButton#btnEditSplit{image:url(.*?/LiveView/edit.png)}\nQLabel{image:url(.*?/a.png)}");
    const CMosaiqSkin* skin = CMosaiqSkin::GetInstance();
    const QString folder = skin->m_strSkinPath;
    QCOMPARE(skin->ReadStyleSheet("liveviewsheet.qss"), "QToolButton#btnEditSplit{image:url(" + folder +
                                                            "/LiveView/edit.png)}\nQLabel{image:url(" + folder +
                                                            "/a.png)}");
    // A sheet that does not exist reads as an empty string. QString compares null and empty as
    // equal, so either passes.
    QCOMPARE(skin->ReadStyleSheet("missing.qss"), QString());
}

void tst_GridSkin::resourceRebuiltWithSameColour()
{
    // A copy of the colour, not a reference, so that the comparison after Release does not read
    // from the earlier instance.
    const QColor first = CMosaiqResource::GetInstance()->m_backColor;
    QCOMPARE(first, QColor(249, 249, 249, 255));
    // A grid's destruction releases the colours while another grid still uses them.
    CMosaiqResource::Release();
    // GetInstance is asked again instead of keeping its pointer, since a pointer from before
    // Release may no longer be valid.
    QCOMPARE(CMosaiqResource::GetInstance()->m_backColor, first);
}

// Pins the numbers as literals, so that an enumerator put in between, which shifts those behind
// it, fails here. The button kinds have gaps at 2, 11 and 17 that have to stay. A split kind is
// not its window count: nine windows is 23. All values are cast to int so that several
// enumerations fit one table.
void tst_GridSkin::enumValues_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");

    QTest::newRow("live view grid") << int(WND_TYPE_LIVEVIEW) << 0;
    QTest::newRow("alarm grid") << int(WND_TYPE_ALARM) << 1;
    QTest::newRow("playback grid") << int(WND_TYPE_PLAYBACK) << 2;
    QTest::newRow("tour grid") << int(WND_TYPE_TOUR) << 3;
    QTest::newRow("show split") << int(WND_SHOW_SPLIT) << 0;
    QTest::newRow("show single") << int(WND_SHOW_SINGLE) << 1;
    QTest::newRow("show enlarged") << int(WND_SHOW_ENLARGED) << 2;
    QTest::newRow("video size") << int(SCASE_VIDEO_SIZE) << 0;
    QTest::newRow("fill") << int(SCASE_FILL) << 1;
    QTest::newRow("1:1") << int(SCASE_1_1) << 2;
    QTest::newRow("4:3") << int(SCASE_4_3) << 3;
    QTest::newRow("3:4") << int(SCASE_3_4) << 4;
    QTest::newRow("5:4") << int(SCASE_5_4) << 5;
    QTest::newRow("4:5") << int(SCASE_4_5) << 6;
    QTest::newRow("16:9") << int(SCASE_16_9) << 7;
    QTest::newRow("9:16") << int(SCASE_9_16) << 8;
    QTest::newRow("64:9") << int(SCASE_64_9) << 9;
    QTest::newRow("9:64") << int(SCASE_9_64) << 10;
    QTest::newRow("progress bar") << int(PLAYBACK_VIEW_PROGRESS) << 0;
    QTest::newRow("time line") << int(PLAYBACK_VIEW_TIMELINE) << 1;
    QTest::newRow("stop video") << int(BTN_STOP_VIDEO) << 0;
    QTest::newRow("local record") << int(BTN_LOCAL_RECORD) << 1;
    QTest::newRow("snapshot") << int(BTN_SNAPSHOT) << 3;
    QTest::newRow("audio") << int(BTN_AUDIO) << 4;
    QTest::newRow("instant playback") << int(BTN_INSTANT_PLAYBACK) << 5;
    QTest::newRow("digital zoom") << int(BTN_DIGITAL_ZOOM) << 6;
    QTest::newRow("previous page") << int(BTN_PREVIOUS_PAGE) << 7;
    QTest::newRow("next page") << int(BTN_NEXT_PAGE) << 8;
    QTest::newRow("close video") << int(BTN_CLOSE_VIDEO) << 9;
    QTest::newRow("save view") << int(BTN_SAVE_VIEW) << 10;
    QTest::newRow("leave remote control") << int(BTN_LEAVE_REMOTE_CONTROL) << 12;
    QTest::newRow("open local file") << int(BTN_OPEN_LOCAL_FILE) << 13;
    QTest::newRow("play pause") << int(BTN_PLAY_PAUSE) << 14;
    QTest::newRow("fast") << int(BTN_FAST) << 15;
    QTest::newRow("slow") << int(BTN_SLOW) << 16;
    QTest::newRow("switch view type") << int(BTN_SWITCH_VIEW_TYPE) << 18;
    QTest::newRow("playback split 1") << int(BTN_PLAYBACK_SPLIT_1) << 19;
    QTest::newRow("playback split 4") << int(BTN_PLAYBACK_SPLIT_4) << 20;
    QTest::newRow("playback split 6") << int(BTN_PLAYBACK_SPLIT_6) << 21;
    QTest::newRow("playback split 8") << int(BTN_PLAYBACK_SPLIT_8) << 22;
    QTest::newRow("playback split 9") << int(BTN_PLAYBACK_SPLIT_9) << 23;
    QTest::newRow("download") << int(BTN_DOWNLOAD) << 24;
    QTest::newRow("stop alarm video") << int(BTN_STOP_ALARM_VIDEO) << 25;
    QTest::newRow("time clip") << int(BTN_TIME_CLIP) << 26;
}

void tst_GridSkin::enumValues()
{
    QFETCH(int, value);
    QFETCH(int, expected);
    QCOMPARE(value, expected);
}

// The order of the steps matters: the checks on an unloaded text have to come before the first
// accepted file, as nothing here unloads it again.
void tst_GridSkin::firstLanguageFileWins()
{
    FixtureTree tree;
    tree.WriteFile("Language/First.ini", "[String]\nMosaiq.Zoom=Zoom first\nMosaiq.Empty=\n");
    tree.WriteFile("Language/Second.ini", "[String]\nMosaiq.Zoom=Zoom second\nMosaiq.Close Video=Close second\n");

    // Nothing loaded yet: every key shows as itself.
    QCOMPARE(TranslateText("Mosaiq.Zoom"), QString("Mosaiq.Zoom"));
    // A refused path does not use up the one accepted load: First.ini is still taken afterwards.
    QVERIFY(!SetGridLanguageFile(QString()));
    QCOMPARE(TranslateText("Mosaiq.Zoom"), QString("Mosaiq.Zoom"));

    QVERIFY(SetGridLanguageFile(tree.Root() + "/Language/First.ini"));
    QVERIFY(!SetGridLanguageFile(tree.Root() + "/Language/Second.ini"));
    QCOMPARE(TranslateText("Mosaiq.Zoom"), QString("Zoom first"));
    // This key stands in Second.ini alone, so its showing as itself proves that the refused file
    // is not merged in to fill gaps either.
    QCOMPARE(TranslateText("Mosaiq.Close Video"), QString("Mosaiq.Close Video"));
    // A key present with an empty value is treated like a missing one, so a button never ends up
    // with a blank text.
    QCOMPARE(TranslateText("Mosaiq.Empty"), QString("Mosaiq.Empty"));
}

// The class with Q_OBJECT is defined in this source, so its moc output has to be included after
// it.
QTEST_MAIN(tst_GridSkin)
#include "tst_gridskin.moc"
