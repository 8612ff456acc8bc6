// Split tables: SplitInfo.xml, the built-in defaults, the edge lattice and the preview pictures.
#include "CMosaiqSkin.h"
#include "DefaultSplits.h"
#include "FileSizeLimit.h"
#include "GridFixture.h"
#include "SplitInfoMetaType.h"
#include "XMLSplitInfo.h"

#include <QImage>
#include <QtTest>

#include <optional>

// Checks that split tables survive the trip to SplitInfo.xml and back, that an unusable file or a
// failed write does no damage, and that a split keeps its cells when it passes through the edge
// lattice. The file tests share the tables of the single CMosaiqSkin instance: they fill or load
// them, call XMLSplitInfo, then compare the tables, the file or both. Each of these tests builds
// its own GridFixture before it touches the skin and sets the tables it needs, so none relies on
// the order of the tests. The two lattice tests use static conversions and need neither. A slot
// whose name ends in _data supplies the rows for the slot of the same name without it.
class tst_SplitInfo : public QObject
{
    Q_OBJECT
private slots:
    void noFileGivesDefaults();
    void noOrganisationFolderWritesNothing();
    void writeThenReadIsExact();
    void aFailedWriteKeepsTheFileBefore_data();
    void aFailedWriteKeepsTheFileBefore();
    void splitsArePlacedByNid();
    void unusableFileGivesDefaults_data();
    void unusableFileGivesDefaults();
    void latticeRoundTrip_data();
    void latticeRoundTrip();
    void latticeCutsOversizedSplit();
    void sixWindowPreview();
};

namespace {

// Takes the count from the list, so a table built here cannot disagree with its own cells. The
// cast is needed because QList::size() can be wider than int and brace initialisation refuses a
// narrowing conversion. A cell reads {x1, y1, x2, y2}, where x counts rows, y counts columns and
// the end values lie one past the cell.
Split_Info_t SplitOf(int rows, int cols, const QList<Split_Wnd_t>& cells)
{
    return Split_Info_t{rows, cols, static_cast<int>(cells.size()), cells};
}

// Both tables are held against DefaultNormalSplit, since the custom splits start out equal to the
// normal ones. A failing QCOMPARE leaves only this helper: the test is marked as failed, but the
// caller runs on.
void ExpectDefaults(const CMosaiqSkin* skin)
{
    for (int k = 0; k < SPLIT_TABLE_SIZE; ++k) {
        QCOMPARE(skin->m_normalSplits[k], DefaultNormalSplit(k));
        QCOMPARE(skin->m_customSplits[k], DefaultNormalSplit(k));
    }
}

// Tables unlike the defaults, so a test sees where each value came from.
void FillDistinctTables(CMosaiqSkin* skin)
{
    // The normal table gets the defaults in reverse, so slot 1 holds the 49-cell split of slot 8.
    // The custom table keeps the default order and differs in slots 4 and 9, which are replaced
    // below.
    for (int k = 0; k < SPLIT_TABLE_SIZE; ++k) {
        skin->m_normalSplits[k] = DefaultNormalSplit(SPLIT_TABLE_SIZE - 1 - k);
        skin->m_customSplits[k] = DefaultNormalSplit(k);
    }
    // Two rows by three columns: a 2 x 2 cell on the left and two unit cells stacked in the third
    // column. The unusable-file cases search for this split and its first cell by their exact
    // text, so a change here must be carried over to them.
    skin->m_normalSplits[0] = SplitOf(2, 3, {{0, 0, 2, 2}, {0, 2, 1, 3}, {1, 2, 2, 3}});
    skin->m_customSplits[4] = SplitOf(1, 1, {{0, 0, 1, 1}});
    skin->m_customSplits[9] = SplitOf(2, 2, {{0, 0, 1, 1}, {0, 1, 2, 2}, {1, 0, 2, 1}});
}

// Empties both tables so that whatever a test finds after the next read must have come from the
// file.
void ClearTables(CMosaiqSkin* skin)
{
    for (int k = 0; k < SPLIT_TABLE_SIZE; ++k) {
        skin->m_normalSplits[k] = Split_Info_t();
        skin->m_customSplits[k] = Split_Info_t();
    }
}

} // namespace

void tst_SplitInfo::noFileGivesDefaults()
{
    GridFixture fixture;
    CMosaiqSkin* skin = CMosaiqSkin::GetInstance();
    // A missing file is reported and not repaired by the read itself; LoadSplits below is what
    // puts the defaults in place. The enumerator is cast so that both sides of QCOMPARE have the
    // same type.
    QCOMPARE(XMLSplitInfo::ReadSplitInfo(), int(XMLSplitInfo::READ_NO_FILE));
    skin->LoadSplits();
    ExpectDefaults(skin);
    // Falling back to the defaults must not create the file.
    QVERIFY(!fixture.SplitInfoExists());

    // The window counts are written out because ExpectDefaults compares the tables with
    // DefaultNormalSplit itself and would not notice a change to the defaults.
    const int expectedCounts[SPLIT_TABLE_SIZE] = {1, 4, 6, 8, 9, 16, 25, 36, 49, 64};
    for (int k = 0; k < SPLIT_TABLE_SIZE; ++k)
        QCOMPARE(skin->m_normalSplits[k].count, expectedCounts[k]);
}

void tst_SplitInfo::noOrganisationFolderWritesNothing()
{
    // A path joined to an empty folder name would point at the root of the file system. A file
    // that already stands there would make the last checks fail whatever the writer did, so the
    // test steps aside.
    if (QFile::exists("/SplitInfo.xml"))
        QSKIP("a file /SplitInfo.xml is already there");
    GridFixture fixture(1, false);
    CMosaiqSkin* skin = CMosaiqSkin::GetInstance();
    skin->LoadSplits();
    ExpectDefaults(skin);
    XMLSplitInfo::WriteSplitInfo();
    QVERIFY(!QFile::exists("/SplitInfo.xml"));
    // The program's folder is checked as well, so a fallback to that place would also be noticed.
    QVERIFY(!QFile::exists(fixture.Tree().ProgramFolder() + "/SplitInfo.xml"));
}

void tst_SplitInfo::writeThenReadIsExact()
{
    GridFixture fixture;
    CMosaiqSkin* skin = CMosaiqSkin::GetInstance();
    FillDistinctTables(skin);
    XMLSplitInfo::WriteSplitInfo();

    // The text itself is checked before the read back, because a reader and a writer that share
    // the same mistake would still agree with each other.
    const QByteArray written = fixture.ReadSplitInfo();
    QVERIFY(written.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    QVERIFY(written.contains("<SplitInfo>"));
    QVERIFY(written.contains("<NormalSplit count=\"10\">"));
    QVERIFY(written.contains("<CustoSplit count=\"10\">"));
    QVERIFY(written.indexOf("<NormalSplit") < written.indexOf("<CustoSplit"));
    // NID counts from 1, so table slot 0 is written as NID 1, while the Wnd ID below counts from
    // 0: ID 2 is the third cell, {1, 2, 2, 3}.
    QVERIFY(written.contains("<Split NID=\"1\" row=\"2\" col=\"3\" count=\"3\">"));
    QVERIFY(written.contains("<Wnd ID=\"2\" x1=\"1\" y1=\"2\" x2=\"2\" y2=\"3\"/>"));
    // 157 normal and 149 custom cells make 306. The custom sum has 1 in place of 9 for slot 4 and
    // 3 in place of 64 for slot 9, the two slots FillDistinctTables replaces.
    QCOMPARE(int(written.count("<Wnd ")), 3 + 49 + 36 + 25 + 16 + 9 + 8 + 6 + 4 + 1         // normal
                                              + 1 + 4 + 6 + 8 + 1 + 16 + 25 + 36 + 49 + 3); // custom

    // ReadSplitInfo fills the skin's own tables, so the expected values have to be copied out
    // before those are cleared.
    Split_Info_t expectedNormal[SPLIT_TABLE_SIZE];
    Split_Info_t expectedCustom[SPLIT_TABLE_SIZE];
    std::copy(std::begin(skin->m_normalSplits), std::end(skin->m_normalSplits), expectedNormal);
    std::copy(std::begin(skin->m_customSplits), std::end(skin->m_customSplits), expectedCustom);
    ClearTables(skin);
    QCOMPARE(XMLSplitInfo::ReadSplitInfo(), int(XMLSplitInfo::READ_OK));
    for (int k = 0; k < SPLIT_TABLE_SIZE; ++k) {
        QCOMPARE(skin->m_normalSplits[k], expectedNormal[k]);
        QCOMPARE(skin->m_customSplits[k], expectedCustom[k]);
    }
}

void tst_SplitInfo::aFailedWriteKeepsTheFileBefore_data()
{
    // One row makes the writing itself fail; the other lets a non-empty folder hold the name,
    // which a regular file cannot take over.
    QTest::addColumn<bool>("folderInPlace");
    // A full disk: the new file's writes fail past a few bytes.
    QTest::newRow("file-size limit") << false;
    QTest::newRow("folder in the file's place") << true;
}

// The edit stays in the tables; the file keeps the splits before and the failure is returned
// and logged.
void tst_SplitInfo::aFailedWriteKeepsTheFileBefore()
{
    QFETCH(bool, folderInPlace);
    GridFixture fixture;
    CMosaiqSkin* skin = CMosaiqSkin::GetInstance();
    skin->LoadSplits();
    // This first write has to succeed, since it creates the contents that the failing write must
    // leave alone.
    QVERIFY(XMLSplitInfo::WriteSplitInfo());
    const QByteArray before = fixture.ReadSplitInfo();
    if (folderInPlace) {
        QVERIFY(QFile::remove(fixture.SplitInfoPath()));
        // Making the inner folder turns SplitInfo.xml itself into a folder, and one that is not
        // empty, so it cannot simply be removed to make room.
        QVERIFY(QDir().mkpath(fixture.SplitInfoPath() + QStringLiteral("/inside")));
    }
    // The tables are changed after the file was read into before; a write that got through would
    // therefore leave different bytes.
    FillDistinctTables(skin);
    // Must be set up ahead of the write. Qt Test also fails the test if the message never comes,
    // so this line checks the logging; the last part of the pattern asks for a reason between the
    // brackets.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("The splits cannot be saved to .*SplitInfo.xml \\(.+\\)")));
    // The optional lets the limit start only in the row that needs it and end straight after the
    // write, before checks that read files or print. The 306 Wnd elements are far more than a
    // limit of 64 lets through.
    std::optional<FileSizeLimit> limit;
    if (!folderInPlace)
        limit.emplace(64);
    const bool written = XMLSplitInfo::WriteSplitInfo();
    limit.reset();
    QVERIFY(!written);
    // Slot 4 still holds the single cell of the edit, where the defaults have nine windows.
    QCOMPARE(skin->m_customSplits[4], SplitOf(1, 1, {{0, 0, 1, 1}}));
    if (folderInPlace)
        QVERIFY(QFileInfo(fixture.SplitInfoPath() + QStringLiteral("/inside")).isDir());
    else
        QCOMPARE(fixture.ReadSplitInfo(), before);
    // The trailing wildcard also catches a temporary file named after the target, so a failed
    // write may leave nothing of that kind beside it. AllEntries includes folders, which lets the
    // same check serve both rows.
    QCOMPARE(QDir(fixture.Tree().OrgFolder()).entryList({QStringLiteral("SplitInfo.xml*")}, QDir::AllEntries),
             QStringList{QStringLiteral("SplitInfo.xml")});
}

void tst_SplitInfo::splitsArePlacedByNid()
{
    GridFixture fixture;
    // Out of order, with IDs that mean nothing; NID 2 of the custom section is absent.
    fixture.WriteSplitInfo(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<SplitInfo>\n"
        "<NormalSplit count=\"10\">\n"
        "<Split NID=\"3\" row=\"1\" col=\"2\" count=\"2\"><Wnd ID=\"7\" x1=\"0\" y1=\"1\" x2=\"1\" y2=\"2\"/>"
        "<Wnd ID=\"7\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"/></Split>\n"
        "<Split NID=\"1\" row=\"1\" col=\"1\" count=\"1\"><Wnd x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"/></Split>\n"
        "</NormalSplit>\n<CustoSplit count=\"10\">\n"
        "<Split NID=\"1\" row=\"2\" col=\"1\" count=\"2\"><Wnd ID=\"0\" x1=\"1\" y1=\"0\" x2=\"2\" y2=\"1\"/>"
        "<Wnd ID=\"1\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"/></Split>\n"
        "</CustoSplit>\n</SplitInfo>\n");
    CMosaiqSkin* skin = CMosaiqSkin::GetInstance();
    FillDistinctTables(skin);
    // Neither section has a split with NID 2, so slot 1 of each table must come through the read
    // untouched. The normal one holds 49 cells here against 4 in the defaults, so a reset would
    // show.
    const Split_Info_t keptNormal = skin->m_normalSplits[1];
    const Split_Info_t keptCustom = skin->m_customSplits[1];
    // The sections announce ten splits and hold two and one, yet the read succeeds: the count of a
    // section is not enforced, unlike the count of a Split.
    QCOMPARE(XMLSplitInfo::ReadSplitInfo(), int(XMLSplitInfo::READ_OK));

    // The Wnd of this split has no ID attribute and is accepted all the same.
    QCOMPARE(skin->m_normalSplits[0], SplitOf(1, 1, {{0, 0, 1, 1}}));
    // Cells keep the order of the file. Both carry ID 7 and the right one comes first, so neither
    // the ID nor the position sorts them.
    QCOMPARE(skin->m_normalSplits[2], SplitOf(1, 2, {{0, 1, 1, 2}, {0, 0, 1, 1}}));
    QCOMPARE(skin->m_customSplits[0], SplitOf(2, 1, {{1, 0, 2, 1}, {0, 0, 1, 1}}));
    QCOMPARE(skin->m_normalSplits[1], keptNormal);
    QCOMPARE(skin->m_customSplits[1], keptCustom);
}

void tst_SplitInfo::unusableFileGivesDefaults_data()
{
    // The pair find and replace is applied to the bytes of a good file; result is what
    // ReadSplitInfo must return for the spoilt one.
    QTest::addColumn<QByteArray>("find");
    QTest::addColumn<QByteArray>("replace");
    QTest::addColumn<int>("result");

    // Each case spoils every match in a file written from distinct tables.
    const QByteArray firstSplit = "<Split NID=\"1\" row=\"2\" col=\"3\" count=\"3\">";
    const QByteArray firstWnd = "<Wnd ID=\"0\" x1=\"0\" y1=\"0\" x2=\"2\" y2=\"2\"/>";
    // Without its closing bracket the root tag breaks the XML. A file that does not parse gives
    // the same result as a missing one, and so does a missing section below.
    QTest::newRow("not XML") << QByteArray("<SplitInfo>") << QByteArray("<SplitInfo")
                             << int(XMLSplitInfo::READ_NO_FILE);
    // The search text leaves out the opening bracket so that it matches the start and the end tag;
    // the file stays well-formed and only the name of the root is wrong.
    QTest::newRow("other root") << QByteArray("SplitInfo>") << QByteArray("Splits>") << int(XMLSplitInfo::READ_NO_ROOT);
    QTest::newRow("no normal section") << QByteArray("NormalSplit") << QByteArray("NormalSplits")
                                       << int(XMLSplitInfo::READ_NO_FILE);
    QTest::newRow("no custom section") << QByteArray("CustoSplit") << QByteArray("CustomSplit")
                                       << int(XMLSplitInfo::READ_NO_FILE);
    QTest::newRow("Wnd without y2") << firstWnd << QByteArray("<Wnd ID=\"0\" x1=\"0\" y1=\"0\" x2=\"2\"/>")
                                    << int(XMLSplitInfo::READ_MISSING_ATTRIBUTE);
    QTest::newRow("Split without count") << firstSplit << QByteArray("<Split NID=\"1\" row=\"2\" col=\"3\">")
                                         << int(XMLSplitInfo::READ_MISSING_ATTRIBUTE);
    // NID may run from 1 to 10, one for each table slot; this row and the next lie just outside
    // either end.
    QTest::newRow("NID 0") << firstSplit << QByteArray("<Split NID=\"0\" row=\"2\" col=\"3\" count=\"3\">")
                           << int(XMLSplitInfo::READ_INVALID_VALUE);
    QTest::newRow("NID 11") << firstSplit << QByteArray("<Split NID=\"11\" row=\"2\" col=\"3\" count=\"3\">")
                            << int(XMLSplitInfo::READ_INVALID_VALUE);
    QTest::newRow("NID not a number") << firstSplit << QByteArray("<Split NID=\"one\" row=\"2\" col=\"3\" count=\"3\">")
                                      << int(XMLSplitInfo::READ_INVALID_VALUE);
    // The count must equal the number of Wnd elements, three here, so one too many and one too few
    // are both refused.
    QTest::newRow("count above Wnd elements")
        << firstSplit << QByteArray("<Split NID=\"1\" row=\"2\" col=\"3\" count=\"4\">")
        << int(XMLSplitInfo::READ_INVALID_VALUE);
    QTest::newRow("count below Wnd elements")
        << firstSplit << QByteArray("<Split NID=\"1\" row=\"2\" col=\"3\" count=\"2\">")
        << int(XMLSplitInfo::READ_INVALID_VALUE);
    // The lattice holds 8 lines each way, so 9 is the first size refused for rows and for columns.
    QTest::newRow("9 rows") << firstSplit << QByteArray("<Split NID=\"1\" row=\"9\" col=\"3\" count=\"3\">")
                            << int(XMLSplitInfo::READ_INVALID_VALUE);
    QTest::newRow("9 columns") << firstSplit << QByteArray("<Split NID=\"1\" row=\"2\" col=\"9\" count=\"3\">")
                               << int(XMLSplitInfo::READ_INVALID_VALUE);
    QTest::newRow("no rows") << firstSplit << QByteArray("<Split NID=\"1\" row=\"0\" col=\"3\" count=\"3\">")
                             << int(XMLSplitInfo::READ_INVALID_VALUE);
    // x2 may be at most the number of rows: 3 is past the end of a split with 2.
    QTest::newRow("cell below the grid") << firstWnd
                                         << QByteArray("<Wnd ID=\"0\" x1=\"0\" y1=\"0\" x2=\"3\" y2=\"2\"/>")
                                         << int(XMLSplitInfo::READ_INVALID_VALUE);
    QTest::newRow("cell left of the grid")
        << firstWnd << QByteArray("<Wnd ID=\"0\" x1=\"0\" y1=\"-1\" x2=\"2\" y2=\"2\"/>")
        << int(XMLSplitInfo::READ_INVALID_VALUE);
    QTest::newRow("cell upside down") << firstWnd << QByteArray("<Wnd ID=\"0\" x1=\"2\" y1=\"0\" x2=\"0\" y2=\"2\"/>")
                                      << int(XMLSplitInfo::READ_INVALID_VALUE);
}

void tst_SplitInfo::unusableFileGivesDefaults()
{
    QFETCH(QByteArray, find);
    QFETCH(QByteArray, replace);
    QFETCH(int, result);
    GridFixture fixture;
    CMosaiqSkin* skin = CMosaiqSkin::GetInstance();
    FillDistinctTables(skin);
    XMLSplitInfo::WriteSplitInfo();
    QByteArray xml = fixture.ReadSplitInfo();
    // Guards against a row whose search text no longer occurs; the replacement would then change
    // nothing and the file would stay valid.
    QVERIFY(xml.contains(find));
    xml.replace(find, replace);
    fixture.WriteSplitInfo(xml);

    QCOMPARE(XMLSplitInfo::ReadSplitInfo(), result);
    // The tables still hold the distinct values or whatever the failed read left there, and
    // LoadSplits has to replace them with the defaults in full.
    skin->LoadSplits();
    ExpectDefaults(skin);
    // The unusable file is left byte for byte as it was, so falling back does not overwrite what
    // the user may want to repair.
    QCOMPARE(fixture.ReadSplitInfo(), xml);
}

void tst_SplitInfo::latticeRoundTrip_data()
{
    QTest::addColumn<Split_Info_t>("split");
    for (int k = 0; k < SPLIT_TABLE_SIZE; ++k)
        QTest::addRow("default %d", k + 1) << DefaultNormalSplit(k);
    // Cells come back ordered by their top-left corners.
    QTest::newRow("tall right cell") << SplitOf(2, 2, {{0, 0, 1, 1}, {0, 1, 2, 2}, {1, 0, 2, 1}});
    QTest::newRow("wide top cell") << SplitOf(3, 8, {{0, 0, 1, 8}, {1, 0, 3, 5}, {1, 5, 3, 8}});
}

void tst_SplitInfo::latticeRoundTrip()
{
    // The lattice stores edges and not a list of cells, so GridToSplit has to find the cells
    // again; equality shows that no cell was lost, merged or reordered.
    QFETCH(Split_Info_t, split);
    Split_Grid_t grid;
    CMosaiqSkin::SplitToGrid(split, grid);
    Split_Info_t back;
    CMosaiqSkin::GridToSplit(grid, back);
    QCOMPARE(back, split);
}

void tst_SplitInfo::latticeCutsOversizedSplit()
{
    // 10 x 10 unit cells: the lattice holds 8 x 8 of them and leaves the rest out.
    QList<Split_Wnd_t> cells;
    // Cell k sits in row k / 10 and column k % 10, so k = 37 gives {3, 7, 4, 8}.
    for (int k = 0; k < 100; ++k)
        cells.append({k / 10, k % 10, k / 10 + 1, k % 10 + 1});
    Split_Grid_t grid;
    CMosaiqSkin::SplitToGrid(SplitOf(10, 10, cells), grid);
    QCOMPARE(grid.rows, SPLIT_MAX_LINES);
    QCOMPARE(grid.cols, SPLIT_MAX_LINES);
    Split_Info_t back;
    CMosaiqSkin::GridToSplit(grid, back);
    // Of the 100 cells the 36 in row or column 8 and 9 are dropped. The 64 that remain must equal
    // the default 8 x 8 split, which shows that the cut leaves no partial cells behind.
    QCOMPARE(back, DefaultNormalSplit(9));
}

void tst_SplitInfo::sixWindowPreview()
{
    GridFixture fixture;
    CMosaiqSkin* skin = CMosaiqSkin::GetInstance();
    skin->LoadSplits();
    // The six-window split has 3 x 3 units, so at 30 pixels each unit is 10 pixels wide and the
    // lines fall on 10 and 20.
    skin->m_previewIconSize = QSize(30, 30);
    const QImage picture = skin->DrawSplitPixmap(false, 2, "#000000", "#ffffff").toImage();
    QCOMPARE(picture.size(), QSize(30, 30));

    // Interior lines only: x 20 over the full height, y 20 across, y 10 from x 20 to the right
    // edge and x 10 from y 20 to the bottom; the frame stays unpainted.
    QStringList wrong;
    // Wrong pixels are collected before failing, so the message shows the whole faulty pattern and
    // not just its first point.
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            // The large cell covers the top left 20 x 20 pixels, so (10,5) is no line while
            // (10,25) is one.
            const bool line = x == 20 || y == 20 || (y == 10 && x >= 20) || (x == 10 && y >= 20);
            if ((picture.pixelColor(x, y) == Qt::white) != line)
                wrong << QString("(%1,%2)").arg(x).arg(y);
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(' ')));
}

QTEST_MAIN(tst_SplitInfo)
#include "tst_splitinfo.moc"
