// The custom split editor: tabs, rows and columns, adding and removing lines by clicks, the
// hover previews, and saving every edit to SplitInfo.xml.
#include "CMosaiqSkin.h"
#include "CSegmentationDialog.h"
#include "CSplitButton.h"
#include "CSplitWidget.h"
#include "DefaultSplits.h"
#include "GridFixture.h"
#include "SplitInfoMetaType.h"
#include "XMLSplitInfo.h"

#include <QLabel>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_spliteditor {

using CellList = QList<Split_Wnd_t>;

// Drives the split editor through its spin boxes, tabs and mouse, and compares the drawing area's
// grid, the splits held by the shared skin and the saved file. init() loads the skin's splits on a
// new fixture; OpenEditor() then replaces split 0, shows the dialog and sets m_area, which At()
// and ClickPoint() need. Index 0 in the skin is tab1 in the dialog and NID 1 in the file. The last
// test works on a bare CSplitWidget instead.
class tst_SplitEditor : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void openingSavesNothing();
    void tabClickLoadsItsSplit();
    void editsAreSaved_data();
    void editsAreSaved();
    void hoverPreviews_data();
    void hoverPreviews();
    void randomEditsStayReadable();
    void clicksPastTheLastLine_data();
    void clicksPastTheLastLine();

private:
    // Opens the editor on custom split 0 = `split`, shown so that its drawing area has its size.
    void OpenEditor(const Split_Info_t& split);
    // A point in grid units (columns, rows) of the drawing area, in its pixels, kept inside.
    QPoint At(double column, double row) const;
    // "click <column> <row> [<dx> <dy>]": grid units and a pixel offset.
    QPoint ClickPoint(const QStringList& words) const;

    std::unique_ptr<GridFixture> m_fixture;
    std::unique_ptr<CSegmentationDialog> m_editor;
    // Belongs to the dialog, so it's valid only from OpenEditor() until cleanup().
    CSplitWidget* m_area = nullptr;
};

namespace {

Split_Info_t SplitOf(int rows, int cols, const CellList& cells)
{
    return Split_Info_t{rows, cols, static_cast<int>(cells.size()), cells};
}

// Cells are {top, left, bottom, right} as grid line numbers, listed row by row. In a 2x2 grid k =
// 2 gives {1, 0, 2, 1}, the lower left cell.
Split_Info_t UnitCells(int rows, int cols)
{
    CellList cells;
    for (int k = 0; k < rows * cols; ++k)
        cells.append({k / cols, k % cols, k / cols + 1, k % cols + 1});
    return SplitOf(rows, cols, cells);
}

// The number of "Wnd" elements of custom split NID in the file.
int SavedCells(const QByteArray& xml, int nid)
{
    // Searching from the custom section on skips a split with the same NID before it. The closing
    // quote in the pattern keeps NID 1 from matching 10.
    const int section = xml.indexOf("<CustoSplit");
    const QByteArray start = "<Split NID=\"" + QByteArray::number(nid) + "\"";
    const int from = xml.indexOf(start, section);
    if (section < 0 || from < 0)
        return -1;
    const int to = xml.indexOf("</Split>", from);
    return static_cast<int>(xml.mid(from, to - from).count("<Wnd "));
}

int ColouredPixels(const QImage& image, const QColor& colour, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y) == colour ? 1 : 0;
    }
    return count;
}

} // namespace

void tst_SplitEditor::init()
{
    m_fixture = std::make_unique<GridFixture>();
    CMosaiqSkin* skin = CMosaiqSkin::GetInstance();
    // The skin is shared by all rows, so its splits are loaded again once the new fixture is in
    // place; edits from the row before would otherwise carry over.
    skin->LoadSplits();
    // The split menu sets the preview size before it opens the editor.
    skin->m_previewIconSize = QSize(30, 30);
}

void tst_SplitEditor::cleanup()
{
    m_editor.reset();
    m_fixture.reset();
}

void tst_SplitEditor::OpenEditor(const Split_Info_t& split)
{
    CMosaiqSkin::GetInstance()->m_customSplits[0] = split;
    m_editor = std::make_unique<CSegmentationDialog>();
    m_editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    m_area = m_editor->findChild<CSplitWidget*>("SplitWidget");
    QVERIFY(m_area && m_area->width() > 100 && m_area->height() > 100);
}

QPoint tst_SplitEditor::At(double column, double row) const
{
    // The cell size is cut to whole pixels: a width of 75 with 7 columns gives 10, so column 7 is
    // pixel 70. A width of 60 with 6 columns would put column 6 at pixel 60, just outside, so it's
    // pulled back to 59.
    const int w = m_area->width() / m_area->Grid().cols;
    const int h = m_area->height() / m_area->Grid().rows;
    return QPoint(qMin(static_cast<int>(column * w), m_area->width() - 1),
                  qMin(static_cast<int>(row * h), m_area->height() - 1));
}

QPoint tst_SplitEditor::ClickPoint(const QStringList& words) const
{
    const QPoint offset = words.size() > 4 ? QPoint(words.at(3).toInt(), words.at(4).toInt()) : QPoint();
    return At(words.at(1).toDouble(), words.at(2).toDouble()) + offset;
}

void tst_SplitEditor::openingSavesNothing()
{
    OpenEditor(DefaultNormalSplit(2));
    QVERIFY(!m_fixture->SplitInfoExists());
    QCOMPARE(m_editor->findChild<QSpinBox*>("sbxRow")->value(), 6);
    QCOMPARE(m_editor->findChild<QSpinBox*>("sbxCol")->value(), 6);
    QCOMPARE(m_editor->findChild<QSpinBox*>("sbxRow")->maximum(), SPLIT_MAX_LINES);
    Split_Info_t shown;
    CMosaiqSkin::GridToSplit(m_area->Grid(), shown);
    QCOMPARE(shown, DefaultNormalSplit(2));
    QCOMPARE(m_editor->findChild<CSplitButton*>("tab1")->findChild<QLabel*>("label")->text(), QString("6"));
    QCOMPARE(m_editor->findChild<CSplitButton*>("tab10")->findChild<QLabel*>("label")->text(), QString("64"));
    QVERIFY(!m_editor->findChild<QWidget*>("widget_3")->isVisible());
}

void tst_SplitEditor::tabClickLoadsItsSplit()
{
    OpenEditor(DefaultNormalSplit(0));
    auto* tab4 = m_editor->findChild<CSplitButton*>("tab4");
    QTest::mouseClick(tab4, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    QCOMPARE(m_editor->findChild<QSpinBox*>("sbxRow")->value(), 4);
    QCOMPARE(m_editor->findChild<QSpinBox*>("sbxCol")->value(), 4);
    Split_Info_t shown;
    CMosaiqSkin::GridToSplit(m_area->Grid(), shown);
    QCOMPARE(shown, DefaultNormalSplit(3));
    QVERIFY(tab4->styleSheet().startsWith("background-color:#e90202"));
    QVERIFY(m_editor->findChild<CSplitButton*>("tab1")->styleSheet().startsWith("background-color:#222428"));
}

void tst_SplitEditor::editsAreSaved_data()
{
    QTest::addColumn<Split_Info_t>("split");
    QTest::addColumn<QString>("actions");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<CellList>("cells");
    // False means that no file may be written at all, true that the file has the right cell count
    // after every action.
    QTest::addColumn<bool>("saves");

    QTest::newRow("1x1 to 2 columns") << SplitOf(1, 1, {{0, 0, 1, 1}}) << "cols 2" << 1 << 2
                                      << CellList{{0, 0, 1, 1}, {0, 1, 1, 2}} << true;
    const CellList rightMerged{{0, 0, 1, 1}, {0, 1, 2, 2}, {1, 0, 2, 1}};
    QTest::newRow("2x2: right half of the middle row line")
        << UnitCells(2, 2) << "click 1.5 1" << 2 << 2 << rightMerged << true;
    const CellList leftMerged{{0, 0, 2, 1}, {0, 1, 1, 2}, {1, 1, 2, 2}};
    // This row and the next two pin how close a click must be: 1 pixel below or 2 above still hits
    // the line, 3 above does not.
    QTest::newRow("2x2: 1 pixel past the line") << UnitCells(2, 2) << "click 0.5 1 0 1" << 2 << 2 << leftMerged << true;
    QTest::newRow("2x2: 2 pixels before the line")
        << UnitCells(2, 2) << "click 0.5 1 0 -2" << 2 << 2 << leftMerged << true;
    QTest::newRow("2x2: 3 pixels before the line")
        << UnitCells(2, 2) << "click 0.5 1 0 -3" << 2 << 2 << UnitCells(2, 2).wnds << false;
    // Cells that cross row 3 are cut there and those starting below it are dropped, so three of
    // the six remain.
    QTest::newRow("six windows: rows 6 to 3")
        << DefaultNormalSplit(2) << "rows 3" << 3 << 6 << CellList{{0, 0, 3, 4}, {0, 4, 2, 6}, {2, 4, 3, 6}} << true;
    CellList grown{{0, 0, 3, 4}, {0, 4, 2, 6}, {2, 4, 3, 6}};
    // Rows that come back are filled with unit cells and don't restore the old windows: k = 7
    // gives {4, 1, 5, 2}, and the total is 3 + 18 = 21.
    for (int k = 0; k < 18; ++k)
        grown.append({3 + k / 6, k % 6, 4 + k / 6, k % 6 + 1});
    QTest::newRow("six windows: rows 6 to 3 and back")
        << DefaultNormalSplit(2) << "rows 3;rows 6" << 6 << 6 << grown << true;
    QTest::newRow("six windows: short line goes whole")
        << DefaultNormalSplit(2) << "click 4.5 2" << 6 << 6
        << CellList{{0, 0, 4, 4}, {0, 4, 4, 6}, {4, 0, 6, 2}, {4, 2, 6, 4}, {4, 4, 6, 6}} << true;
    // With no line under the click, one is added across the whole cell: from row 0 to 2, though
    // the click is at 0.5.
    QTest::newRow("add a line across a cell")
        << SplitOf(2, 2, {{0, 0, 2, 2}}) << "click 1 0.5" << 2 << 2 << CellList{{0, 0, 2, 1}, {0, 1, 2, 2}} << true;
    QTest::newRow("add then remove") << SplitOf(2, 2, {{0, 0, 2, 2}}) << "click 1 0.5;click 1 1.5" << 2 << 2
                                     << CellList{{0, 0, 2, 2}} << true;
    QTest::newRow("a line left ending in the open goes to the next crossing")
        << UnitCells(2, 3) << "click 1.5 1;click 2 0.5" << 2 << 3 << CellList{{0, 0, 1, 1}, {0, 1, 2, 3}, {1, 0, 2, 1}}
        << true;
    QTest::newRow("click on the frame alone does nothing")
        << UnitCells(2, 2) << "click 2 0.5" << 2 << 2 << UnitCells(2, 2).wnds << false;
    // Unlike the other two frame clicks, this one counts as an edit: the cells stay the same, but
    // the file is written.
    QTest::newRow("click where a line meets the frame keeps the frame")
        << UnitCells(2, 2) << "click 1 2" << 2 << 2 << UnitCells(2, 2).wnds << true;
    QTest::newRow("click at a frame corner does nothing")
        << UnitCells(2, 2) << "click 0 2" << 2 << 2 << UnitCells(2, 2).wnds << false;
}

void tst_SplitEditor::editsAreSaved()
{
    QFETCH(Split_Info_t, split);
    QFETCH(QString, actions);
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(CellList, cells);
    QFETCH(bool, saves);

    OpenEditor(split);
    for (const QString& action : actions.split(';')) {
        const QStringList words = action.split(' ');
        if (words.at(0) == "cols")
            m_editor->findChild<QSpinBox*>("sbxCol")->setValue(words.at(1).toInt());
        else if (words.at(0) == "rows")
            m_editor->findChild<QSpinBox*>("sbxRow")->setValue(words.at(1).toInt());
        else
            QTest::mouseClick(m_area, Qt::LeftButton, Qt::NoModifier, ClickPoint(words));
        // Every edit is in the file at once.
        if (saves)
            QCOMPARE(SavedCells(m_fixture->ReadSplitInfo(), 1), CMosaiqSkin::GetInstance()->m_customSplits[0].count);
    }

    const Split_Info_t& stored = CMosaiqSkin::GetInstance()->m_customSplits[0];
    QCOMPARE(stored, SplitOf(rows, cols, cells));
    if (!saves) {
        // The file's absence is proof enough, since openingSavesNothing() shows that opening the
        // editor doesn't write it.
        QVERIFY(!m_fixture->SplitInfoExists());
        return;
    }
    QCOMPARE(SavedCells(m_fixture->ReadSplitInfo(), 1), int(cells.size()));
    QCOMPARE(m_editor->findChild<CSplitButton*>("tab1")->findChild<QLabel*>("label")->text(),
             QString::number(cells.size()));
    // The other splits are saved as they were.
    QCOMPARE(SavedCells(m_fixture->ReadSplitInfo(), 2), 4);
}

void tst_SplitEditor::hoverPreviews_data()
{
    QTest::addColumn<Split_Info_t>("split");
    QTest::addColumn<QPointF>("hover");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QRectF>("marked");

    // Marked areas in grid units (column, row, width, height); a line is one unit thin.
    QTest::newRow("add: from line to line")
        << SplitOf(2, 2, {{0, 0, 2, 2}}) << QPointF(1, 0.5) << "#00fa00" << QRectF(1, 0, 0, 2);
    // The pointer is at column 4.5, but the mark covers columns 4 to 6, the same piece that a
    // click there removes in editsAreSaved().
    QTest::newRow("remove: the stub goes too")
        << DefaultNormalSplit(2) << QPointF(4.5, 2) << "#fa0000" << QRectF(4, 2, 2, 0);
    QTest::newRow("near the frame: nothing") << UnitCells(2, 2) << QPointF(2, 0.5) << "" << QRectF();
    QTest::newRow("frame corner: nothing") << UnitCells(2, 2) << QPointF(2, 2) << "" << QRectF();
}

void tst_SplitEditor::hoverPreviews()
{
    QFETCH(Split_Info_t, split);
    QFETCH(QPointF, hover);
    QFETCH(QString, colour);
    QFETCH(QRectF, marked);

    OpenEditor(split);
    const QPoint point = At(hover.x(), hover.y());
    // No mouse event is sent: the cursor itself is moved, and grab() then paints the area. The
    // check in between stops the test where the platform doesn't move the cursor.
    QCursor::setPos(m_area->mapToGlobal(point));
    QCOMPARE(m_area->mapFromGlobal(QCursor::pos()), point);
    const QImage picture = m_area->grab().toImage();

    const int red = ColouredPixels(picture, QColor("#fa0000"), picture.rect());
    const int green = ColouredPixels(picture, QColor("#00fa00"), picture.rect());
    if (colour.isEmpty()) {
        QCOMPARE(red + green, 0);
        return;
    }
    const QPoint topLeft = At(marked.left(), marked.top());
    const QPoint bottomRight = At(marked.right(), marked.bottom());
    // Two more pixels on each side take in the thickness of the line, and the cut with the picture
    // keeps pixelColor() in range at the edges.
    const QRect around = QRect(topLeft, bottomRight).adjusted(-2, -2, 2, 2) & picture.rect();
    const int inside = ColouredPixels(picture, QColor(colour), around);
    QVERIFY(inside > 0);
    // Equal totals mean that no mark lies elsewhere and none has the other colour.
    QCOMPARE(red + green, inside);
    // The whole length is marked.
    const int length = qMax(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y());
    QVERIFY2(inside >= length, qPrintable(QString("%1 of %2").arg(inside).arg(length)));
}

void tst_SplitEditor::randomEditsStayReadable()
{
    // Whatever the operator draws, the file written stays one that loads.
    OpenEditor(DefaultNormalSplit(3));
    QRandomGenerator random(17);
    auto* rows = m_editor->findChild<QSpinBox*>("sbxRow");
    auto* cols = m_editor->findChild<QSpinBox*>("sbxCol");
    for (int step = 0; step < 400; ++step) {
        // Two of the 20 values change the rows or columns, to between 1 and 8 as the upper bound
        // is excluded; the rest are clicks.
        const int choice = random.bounded(20);
        if (choice == 0) {
            rows->setValue(random.bounded(1, 9));
        } else if (choice == 1) {
            cols->setValue(random.bounded(1, 9));
        } else {
            // Half the clicks land on a grid line, in either direction.
            const int c = cols->value();
            const int r = rows->value();
            // Quarter steps from 0 up to and including the last line: with 4 columns, 0 to 16
            // becomes 0 to 4.0. One of the two coordinates is then replaced by a whole line
            // number.
            double x = random.bounded(c * 4 + 1) / 4.0;
            double y = random.bounded(r * 4 + 1) / 4.0;
            if (random.bounded(2) == 0)
                x = random.bounded(c + 1);
            else
                y = random.bounded(r + 1);
            QTest::mouseClick(m_area, Qt::LeftButton, Qt::NoModifier, At(x, y));
        }
        // This has to be a copy: ReadSplitInfo() loads the file into the skin, and a reference
        // would compare the loaded split with itself.
        const Split_Info_t edited = CMosaiqSkin::GetInstance()->m_customSplits[0];
        if (!m_fixture->SplitInfoExists())
            continue; // no edit yet
        QVERIFY(edited.count > 0);
        QCOMPARE(XMLSplitInfo::ReadSplitInfo(), int(XMLSplitInfo::READ_OK));
        QCOMPARE(CMosaiqSkin::GetInstance()->m_customSplits[0], edited);
    }
}

void tst_SplitEditor::clicksPastTheLastLine_data()
{
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<bool>("updated");
    QTest::addColumn<CellList>("merged");

    // 8 rows of 10 pixels and 7 columns of 10 pixels leave strips of 3 and 5 pixels past the
    // last lines; a point there belongs to the last row or column.
    QTest::newRow("on a column line, below the last row line") << QPoint(30, 82) << true << CellList{{7, 2, 8, 4}};
    QTest::newRow("on a row line, right of the last column line") << QPoint(74, 30) << true << CellList{{2, 6, 4, 7}};
    QTest::newRow("in both strips: no line") << QPoint(74, 82) << false << CellList();
}

void tst_SplitEditor::clicksPastTheLastLine()
{
    QFETCH(QPoint, click);
    QFETCH(bool, updated);
    QFETCH(CellList, merged);

    CSplitWidget area;
    // Without a dialog and its layout the size stays exactly 75 by 83, on which the pixel
    // positions in the table rest.
    area.resize(75, 83);
    Split_Grid_t grid;
    CMosaiqSkin::SplitToGrid(UnitCells(8, 7), grid);
    area.SetGrid(grid);
    QSignalSpy spy(&area, &CSplitWidget::sig_update);
    QTest::mouseClick(&area, Qt::LeftButton, Qt::NoModifier, click);
    QCOMPARE(spy.count(), updated ? 1 : 0);

    Split_Info_t cells;
    CMosaiqSkin::GridToSplit(area.Grid(), cells);
    QCOMPARE(cells.row, 8);
    QCOMPARE(cells.col, 7);
    // The grid starts with 8 * 7 = 56 unit cells. An entry in merged takes the place of two of
    // them, so one merge leaves 55.
    QCOMPARE(cells.count, 56 - int(merged.size()));
    for (const Split_Wnd_t& cell : merged)
        QVERIFY(cells.wnds.contains(cell));
}

QTEST_MAIN(tst_SplitEditor)
}  // namespace tst_spliteditor

#include "tst_spliteditor.moc"
