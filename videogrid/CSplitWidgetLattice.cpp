// Hit testing and line edits of the custom split editor, on the edge lattice.
#include "CSplitWidget.h"

#include <QPainter>

namespace {

const char* const REMOVE_COLOUR = "#fa0000";
constexpr int LINE_WIDTH = 2;
// A point this close before or after a grid line hits it.
constexpr int HIT_REACH = 2;

// The lattice index of the grid line near `pos`, 0 for none; never past the frame.
int LineNear(int pos, int cellSize, int lines)
{
    int hit = 0;
    if (pos % cellSize < HIT_REACH)
        hit = 2 * (pos / cellSize);
    if ((pos + HIT_REACH) % cellSize < HIT_REACH)
        hit = 2 * ((pos + HIT_REACH) / cellSize);
    return qMin(hit, 2 * lines);
}

// True when walking from `start` in steps of `step` over lines reaches a corner before a gap,
// without leaving 0 to `last`.
bool ReachesCorner(const Split_Grid_t& grid, bool alongRow, int fixed, int start, int step, int last)
{
    for (int i = start; i >= 0 && i <= last; i += step) {
        const int entry = alongRow ? grid.cells[fixed][i] : grid.cells[i][fixed];
        if (entry == LATTICE_CORNER)
            return true;
        if (entry != LATTICE_LINE)
            return false;
    }
    return false;
}

int& MiddleSpan(Split_Grid_t& grid, const SplitSegment& segment)
{
    return segment.alongRow ? grid.cells[segment.r1][segment.c1 + 1] : grid.cells[segment.r1 + 1][segment.c1];
}

// The new value of an end point of a removed unit: a corner when a crossing line touches it and
// the removed line goes on beyond it, a plain line point when only the crossing line touches it.
int EndPointAfterRemoval(const Split_Grid_t& grid, bool alongRow, int r, int c, int beyond, int last)
{
    const auto& L = grid.cells;
    const bool touched = alongRow ? (L[r - 1][c] > 0 || L[r + 1][c] > 0) : (L[r][c - 1] > 0 || L[r][c + 1] > 0);
    if (!touched)
        return LATTICE_NONE;
    const bool continues = alongRow ? (c + beyond >= 0 && c + beyond <= last && L[r][c + beyond] > 0)
                                    : (r + beyond >= 0 && r + beyond <= last && L[r + beyond][c] > 0);
    return continues ? LATTICE_CORNER : LATTICE_LINE;
}

} // namespace

bool CSplitWidget::HitTest(const QPoint& point)
{
    m_mousePos = point;
    const int rows = m_grid.rows;
    const int cols = m_grid.cols;
    if (rows < 1 || cols < 1 || point.x() < 0 || point.y() < 0)
        return false;
    m_hitCol = LineNear(point.x(), ColumnWidth(), cols);
    m_hitRow = LineNear(point.y(), RowHeight(), rows);
    if (m_hitRow == 0 && m_hitCol == 0)
        return false;
    const bool outerCorner =
        (m_hitRow == 2 * rows && (m_hitCol == 0 || m_hitCol == 2 * cols)) || (m_hitRow == 0 && m_hitCol == 2 * cols);
    return !outerCorner;
}

bool CSplitWidget::FindSegment()
{
    const int rows = m_grid.rows;
    const int cols = m_grid.cols;
    const auto& L = m_grid.cells;
    if (m_hitRow != 0 && m_hitCol != 0) {
        // A crossing: the unit of the row line to the left of the crossing point.
        m_segment = {true, m_hitRow, m_hitCol - 1, m_hitRow, m_hitCol};
        return L[m_hitRow][m_hitCol] >= LATTICE_LINE && !(m_hitRow == 2 * rows && m_hitCol == 2 * cols);
    }
    if (m_hitCol != 0) {
        // The unit span under the mouse; the strip past the last row belongs to the last row.
        const int r1 = 2 * qBound(0, m_mousePos.y() / RowHeight(), rows - 1);
        m_segment = {false, r1, m_hitCol, r1 + 1, m_hitCol};
        return L[r1][m_hitCol] != LATTICE_NONE && L[r1 + 1][m_hitCol] != LATTICE_NONE &&
               ReachesCorner(m_grid, false, m_hitCol, r1, -1, 2 * rows) &&
               ReachesCorner(m_grid, false, m_hitCol, r1 + 1, 1, 2 * rows);
    }
    if (m_hitRow != 0) {
        const int c1 = 2 * qBound(0, m_mousePos.x() / ColumnWidth(), cols - 1);
        m_segment = {true, m_hitRow, c1, m_hitRow, c1 + 1};
        return L[m_hitRow][c1] != LATTICE_NONE && L[m_hitRow][c1 + 1] != LATTICE_NONE &&
               ReachesCorner(m_grid, true, m_hitRow, c1, -1, 2 * cols) &&
               ReachesCorner(m_grid, true, m_hitRow, c1 + 1, 1, 2 * cols);
    }
    return false;
}

void CSplitWidget::NormaliseSegment()
{
    int& first = m_segment.alongRow ? m_segment.c1 : m_segment.r1;
    int& second = m_segment.alongRow ? m_segment.c2 : m_segment.r2;
    if (first % 2 != 0)
        --first;
    if (second % 2 != 0)
        ++second;
}

void CSplitWidget::ExtendSegment()
{
    SplitSegment& s = m_segment;
    if (s.r1 < 0 || s.r1 >= SPLIT_LATTICE_SIZE || s.c1 < 0 || s.c2 >= SPLIT_LATTICE_SIZE)
        return;
    const auto& L = m_grid.cells;
    // Each end stops on the nearest existing line, the frame at the latest.
    if (s.alongRow) {
        while (s.c1 > 0 && L[s.r1][s.c1] == LATTICE_NONE)
            --s.c1;
        while (s.c2 < 2 * m_grid.cols && L[s.r1][s.c2] == LATTICE_NONE)
            ++s.c2;
    } else {
        while (s.r1 > 0 && L[s.r1][s.c1] == LATTICE_NONE)
            --s.r1;
        while (s.r2 < 2 * m_grid.rows && L[s.r2][s.c2] == LATTICE_NONE)
            ++s.r2;
    }
}

void CSplitWidget::AddSegment()
{
    const SplitSegment& s = m_segment;
    auto& L = m_grid.cells;
    L[s.r1][s.c1] = LATTICE_CORNER;
    L[s.r2][s.c2] = LATTICE_CORNER;
    if (s.alongRow) {
        for (int c = s.c1 + 1; c < s.c2; ++c) {
            if (L[s.r1][c] == LATTICE_NONE)
                L[s.r1][c] = LATTICE_LINE;
        }
    } else {
        for (int r = s.r1 + 1; r < s.r2; ++r) {
            if (L[r][s.c1] == LATTICE_NONE)
                L[r][s.c1] = LATTICE_LINE;
        }
    }
}

bool CSplitWidget::IsRemovable(const SplitSegment& s) const
{
    const int lastRow = 2 * m_grid.rows;
    const int lastCol = 2 * m_grid.cols;
    if (s.alongRow)
        return s.r1 == s.r2 && 0 < s.r1 && s.r1 < lastRow && 0 <= s.c1 && s.c1 <= lastCol && 0 <= s.c2 &&
               s.c2 <= lastCol;
    return s.c1 == s.c2 && 0 < s.c1 && s.c1 < lastCol && 0 <= s.r1 && s.r1 <= lastRow && 0 <= s.r2 && s.r2 <= lastRow;
}

void CSplitWidget::RemoveSegment(const SplitSegment& segment, const SplitSegment* origin)
{
    CascadeRemoval(m_grid, segment, origin, [](Split_Grid_t& grid, const SplitSegment& s) {
        const int last = s.alongRow ? 2 * grid.cols : 2 * grid.rows;
        grid.cells[s.r1][s.c1] = EndPointAfterRemoval(grid, s.alongRow, s.r1, s.c1, -1, last);
        MiddleSpan(grid, s) = LATTICE_NONE;
        grid.cells[s.r2][s.c2] = EndPointAfterRemoval(grid, s.alongRow, s.r2, s.c2, 1, last);
    });
}

void CSplitWidget::PaintRemoval(QPainter& painter, const SplitSegment& segment, const SplitSegment* origin)
{
    painter.setPen(QPen(QColor(QLatin1String(REMOVE_COLOUR)), LINE_WIDTH));
    CascadeRemoval(m_scratch, segment, origin, [&](Split_Grid_t& grid, const SplitSegment& s) {
        int& middle = MiddleSpan(grid, s);
        if (middle != LATTICE_NONE)
            painter.drawLine(LatticeToPixel(s.r1, s.c1), LatticeToPixel(s.r2, s.c2));
        middle = LATTICE_NONE;
    });
}

void CSplitWidget::CascadeRemoval(Split_Grid_t& grid, const SplitSegment& segment, const SplitSegment* origin,
                                  const UnitAction& unit)
{
    if (!IsRemovable(segment))
        return;
    unit(grid, segment);

    const auto next = [&](const SplitSegment& target) {
        if (!origin || !(target == *origin))
            CascadeRemoval(grid, target, &segment, unit);
    };
    const auto& L = grid.cells;
    const int r1 = segment.r1, c1 = segment.c1, r2 = segment.r2, c2 = segment.c2;
    // The spans are read afresh before each step: earlier steps may have removed them.
    if (segment.alongRow) {
        // Above (U) and below (D) each end.
        if (L[r1 - 1][c1] == LATTICE_NONE || L[r1 + 1][c1] == LATTICE_NONE)
            next({true, r1, c1 - 2, r1, c1});
        if (L[r1 + 1][c1] == LATTICE_NONE && L[r1 - 1][c1] == LATTICE_LINE)
            next({false, r1 - 2, c1, r1, c1});
        if (L[r1 + 1][c1] == LATTICE_LINE && L[r1 - 1][c1] == LATTICE_NONE)
            next({false, r1, c1, r1 + 2, c1});
        if (L[r2 - 1][c2] == LATTICE_NONE || L[r2 + 1][c2] == LATTICE_NONE)
            next({true, r2, c2, r2, c2 + 2});
        if (L[r2 + 1][c2] == LATTICE_NONE && L[r2 - 1][c2] == LATTICE_LINE)
            next({false, r2 - 2, c2, r2, c2});
        if (L[r2 + 1][c2] == LATTICE_LINE && L[r2 - 1][c2] == LATTICE_NONE)
            next({false, r2, c2, r2 + 2, c2});
    } else {
        // Left (Le) and right (Ri) of each end.
        if (L[r1][c1 + 1] == LATTICE_NONE || L[r1][c1 - 1] == LATTICE_NONE)
            next({false, r1 - 2, c1, r1, c1});
        if (L[r1][c1 + 1] == LATTICE_NONE && L[r1][c1 - 1] == LATTICE_LINE)
            next({true, r1, c1 - 2, r1, c1});
        if (L[r1][c1 + 1] == LATTICE_LINE && L[r1][c1 - 1] == LATTICE_NONE)
            next({true, r1, c1, r1, c1 + 2});
        if (L[r2][c2 + 1] == LATTICE_NONE || L[r2][c2 - 1] == LATTICE_NONE)
            next({false, r2, c2, r2 + 2, c2});
        if (L[r2][c2 + 1] == LATTICE_NONE && L[r2][c2 - 1] == LATTICE_LINE)
            next({true, r2, c2 - 2, r2, c2});
        if (L[r2][c2 + 1] == LATTICE_LINE && L[r2][c2 - 1] == LATTICE_NONE)
            next({true, r2, c2, r2, c2 + 2});
    }
}
