/*
 * Turns mouse clicks into edits of one lattice, where even indexes are grid lines and odd ones the
 * spans between them. A press and a repaint run the same chain: HitTest records the grid lines
 * near the point, FindSegment decides between removing and adding, and NormaliseSegment or
 * ExtendSegment fits the segment. The press then changes m_grid, while the repaint only previews
 * the result. Both overwrite the hit and segment members.
 */
#include "CSplitWidget.h"

#include "CMosaiqSkin.h"
#include "CustomControlProperty.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

namespace {
const char* const BACKGROUND_COLOUR = "#383e4a";
const char* const GRID_COLOUR = "#586f1b";
const char* const LINE_COLOUR = "#a4c746";
const char* const ADD_COLOUR = "#00fa00";
constexpr int LINE_WIDTH = 2;
} // namespace

CSplitWidget::CSplitWidget(QWidget* parent)
    : QWidget(parent)
{
    // Clicks add and remove its lines: floating notices keep off it.
    setProperty(kCustomControlProperty, true);
    setMouseTracking(true);
}

void CSplitWidget::SetGrid(Split_Grid_t grid)
{
    m_grid = grid;
    update();
}

void CSplitWidget::SetGridSize(int what, int n)
{
    n = qBound(1, n, SPLIT_MAX_LINES);
    auto& L = m_grid.cells;
    // SetGrid stores its counts unchecked, so they are bounded before they serve as indexes.
    const int rows = qBound(0, m_grid.rows, SPLIT_MAX_LINES);
    const int cols = qBound(0, m_grid.cols, SPLIT_MAX_LINES);
    if (what == 0) {
        if (n > rows) {
            // New rows are unit cells; every point of the old bottom line becomes a corner.
            for (int i = 2 * rows + 2; i <= 2 * n; i += 2) {
                // From 2 rows to 3, i is 6: lattice row 4 gets corners, row 5 the vertical spans
                // and row 6 the new bottom line.
                for (int j = 0; j <= 2 * cols; j += 2) {
                    L[i - 2][j] = LATTICE_CORNER;
                    L[i - 1][j] = LATTICE_LINE;
                    L[i][j] = LATTICE_CORNER;
                    L[i][j + 1] = LATTICE_LINE;
                }
            }
        } else if (n < rows) {
            // Cells that reached below are cut at the new bottom line.
            for (int j = 0; j <= 2 * cols; j += 2) {
                // A vertical line arriving from above ends in a corner. Cutting 4 rows to 2 makes
                // lattice row 4 the bottom, judged by row 3.
                L[2 * n][j] = L[2 * n - 1][j] >= LATTICE_LINE ? LATTICE_CORNER : LATTICE_LINE;
                L[2 * n][j + 1] = LATTICE_LINE;
            }
        }
        m_grid.rows = n;
    } else {
        if (n > cols) {
            for (int i = 2 * cols + 2; i <= 2 * n; i += 2) {
                for (int j = 0; j <= 2 * rows; j += 2) {
                    L[j][i - 2] = LATTICE_CORNER;
                    L[j][i - 1] = LATTICE_LINE;
                    L[j][i] = LATTICE_CORNER;
                    L[j + 1][i] = LATTICE_LINE;
                }
            }
        } else if (n < cols) {
            for (int j = 0; j <= 2 * rows; j += 2) {
                L[j][2 * n] = L[j][2 * n - 1] >= LATTICE_LINE ? LATTICE_CORNER : LATTICE_LINE;
                L[j + 1][2 * n] = LATTICE_LINE;
            }
        }
        m_grid.cols = n;
    }
    emit sig_update();
    update();
}

int CSplitWidget::ColumnWidth() const
{
    // The division leaves spare pixels at the right: 100 pixels over 8 columns gives 12 each.
    // LineNear divides by this size, so it must not be 0.
    return m_grid.cols > 0 ? qMax(1, width() / m_grid.cols) : 1;
}

int CSplitWidget::RowHeight() const
{
    return m_grid.rows > 0 ? qMax(1, height() / m_grid.rows) : 1;
}

QPoint CSplitWidget::LatticeToPixel(int r, int c) const
{
    // Multiplying before halving keeps odd indexes accurate: with columns 25 wide, c = 3 gives 37,
    // not 36.
    return QPoint(c * ColumnWidth() / 2, r * RowHeight() / 2);
}

void CSplitWidget::mousePressEvent(QMouseEvent* event)
{
    if (!HitTest(event->position().toPoint()))
        return;
    if (FindSegment()) {
        // Removal works on whole units between even indexes, so a found span of 2 to 3 becomes 2
        // to 4.
        NormaliseSegment();
        RemoveSegment(m_segment, nullptr);
    } else {
        ExtendSegment();
        AddSegment();
    }
    emit sig_update();
    update();
}

void CSplitWidget::mouseMoveEvent(QMouseEvent* /*event*/)
{
    // paintEvent reads the cursor itself, so a repaint is enough to move the preview.
    update();
}

void CSplitWidget::leaveEvent(QEvent* /*event*/)
{
    update();
}

void CSplitWidget::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setBrush(QColor(QLatin1String(BACKGROUND_COLOUR)));
    painter.setPen(QColor(QLatin1String(BACKGROUND_COLOUR)));
    painter.drawRect(rect());

    const int rows = qBound(0, m_grid.rows, SPLIT_MAX_LINES);
    const int cols = qBound(0, m_grid.cols, SPLIT_MAX_LINES);
    if (rows < 1 || cols < 1)
        return;
    const int w = ColumnWidth();
    const int h = RowHeight();

    painter.setPen(QPen(QColor(QLatin1String(GRID_COLOUR)), 1, Qt::DotLine));
    for (int i = 1; i < rows; ++i)
        painter.drawLine(0, i * h, cols * w, i * h);
    for (int j = 1; j < cols; ++j)
        painter.drawLine(j * w, 0, j * w, rows * h);

    painter.setPen(QPen(QColor(QLatin1String(LINE_COLOUR)), LINE_WIDTH));
    CMosaiqSkin::ForEachSplitLine(m_grid, [&](int s1, int p1, int s2, int p2) {
        painter.drawLine(LatticeToPixel(s1, p1), LatticeToPixel(s2, p2));
    });

    // What a click at the mouse would do.
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    // HitTest pulls points past the last grid line back to the frame, so the rectangle is checked
    // first.
    if (!rect().contains(cursor) || !HitTest(cursor))
        return;
    if (FindSegment()) {
        NormaliseSegment();
        // PaintRemoval clears spans as it goes, so that the cascade finds what is left dangling;
        // the copy keeps m_grid unchanged.
        m_scratch = m_grid;
        PaintRemoval(painter, m_segment, nullptr);
    } else {
        ExtendSegment();
        painter.setPen(QPen(QColor(QLatin1String(ADD_COLOUR)), LINE_WIDTH, Qt::DashLine));
        painter.drawLine(LatticeToPixel(m_segment.r1, m_segment.c1), LatticeToPixel(m_segment.r2, m_segment.c2));
    }
}
