// The split <-> edge lattice conversions of CMosaiqSkin.
#include "CMosaiqSkin.h"

#include <QtGlobal>

namespace {

bool InLattice(int r, int c)
{
    return r >= 0 && c >= 0 && r < SPLIT_LATTICE_SIZE && c < SPLIT_LATTICE_SIZE;
}

// Positions outside the lattice read as LATTICE_NONE, so a run that leaves it cannot index past
// the array.
int Entry(const Split_Grid_t& grid, int r, int c)
{
    return InLattice(r, c) ? grid.cells[r][c] : LATTICE_NONE;
}

// x1 and x2 are row lines and y1 and y2 are column lines. Lines are counted from 0 up to and
// including rows or cols, so a cell in the last of 2 rows has x2 = 2.
bool FitsLattice(const Split_Wnd_t& cell, int rows, int cols)
{
    return 0 <= cell.x1 && cell.x1 <= cell.x2 && cell.x2 <= rows && 0 <= cell.y1 && cell.y1 <= cell.y2 &&
           cell.y2 <= cols;
}

// Fills empty entries only. A neighbour's corner that lies on this cell's edge must survive,
// whichever of the two cells is drawn first.
void MarkLine(int& entry)
{
    if (entry == LATTICE_NONE)
        entry = LATTICE_LINE;
}

} // namespace

// Grid line n sits at lattice index 2 * n, and the odd indexes between hold the edges. A cell with
// x1 = 0, x2 = 1, y1 = 0, y2 = 2 puts corners at rows 0 and 2 and columns 0 and 4, then marks the
// entries between them as lines.
void CMosaiqSkin::SplitToGrid(const Split_Info_t& split, Split_Grid_t& grid)
{
    grid = Split_Grid_t();
    grid.rows = qBound(0, split.row, SPLIT_MAX_LINES);
    grid.cols = qBound(0, split.col, SPLIT_MAX_LINES);

    for (const Split_Wnd_t& cell : split.wnds) {
        if (!FitsLattice(cell, grid.rows, grid.cols))
            continue;
        const int top = 2 * cell.x1;
        const int bottom = 2 * cell.x2;
        const int left = 2 * cell.y1;
        const int right = 2 * cell.y2;
        grid.cells[top][left] = LATTICE_CORNER;
        grid.cells[top][right] = LATTICE_CORNER;
        grid.cells[bottom][left] = LATTICE_CORNER;
        grid.cells[bottom][right] = LATTICE_CORNER;
        for (int j = left + 1; j < right; ++j) {
            MarkLine(grid.cells[top][j]);
            MarkLine(grid.cells[bottom][j]);
        }
        for (int j = top + 1; j < bottom; ++j) {
            MarkLine(grid.cells[j][left]);
            MarkLine(grid.cells[j][right]);
        }
    }
}

void CMosaiqSkin::GridToSplit(const Split_Grid_t& grid, Split_Info_t& split)
{
    const int rows = qBound(0, grid.rows, SPLIT_MAX_LINES);
    const int cols = qBound(0, grid.cols, SPLIT_MAX_LINES);
    split.row = grid.rows;
    split.col = grid.cols;
    split.count = 0;
    const auto& L = grid.cells;

    // No cell can start on the last row or column line, and stopping before it also keeps the look
    // at row i + 1 inside the scanned area.
    for (int i = 0; i < 2 * rows; ++i) {
        for (int j = 0; j < 2 * cols; ++j) {
            if (L[i][j] != LATTICE_CORNER)
                continue;
            // A top-left corner: look right for a top-right corner with a line going down, then
            // down that line for the bottom-right corner of a closed cell.
            bool found = false;
            bool stopped = false;
            // A corner with no line below it is passed over. Under two narrow cells, a wide cell
            // has such a corner in the middle of its top edge, and the search goes on to its real
            // right side.
            for (int k = j + 1; k <= 2 * cols && !found && !stopped; ++k) {
                if (L[i][k] == LATTICE_CORNER && L[i + 1][k] > 0) {
                    for (int l = i + 1; l <= 2 * rows && !found && !stopped; ++l) {
                        // The cheap corner tests come first, then all four sides must be unbroken.
                        // A corner that fails does not end the search downwards, because a
                        // neighbour's corner may lie on the right side of a taller cell.
                        if (L[l][k] == LATTICE_CORNER && L[l][k - 1] > 0 && L[l][j] == LATTICE_CORNER &&
                            IsSolidLine(grid, i, j, i, k) && IsSolidLine(grid, i, k, l, k) &&
                            IsSolidLine(grid, i, j, l, j) && IsSolidLine(grid, l, j, l, k)) {
                            // Halving undoes the doubling in SplitToGrid: top 0, left 0, bottom 2,
                            // right 4 become 0, 0, 1, 2.
                            split.wnds.append({i / 2, j / 2, l / 2, k / 2});
                            ++split.count;
                            found = true;
                        } else if (L[l][k] == LATTICE_NONE) {
                            stopped = true;
                        }
                    }
                } else if (L[i][k] == LATTICE_NONE) {
                    stopped = true;
                }
            }
        }
    }
}

bool CMosaiqSkin::IsSolidLine(const Split_Grid_t& grid, int r1, int c1, int r2, int c2)
{
    if (r1 == r2) {
        // Both ends are included and may be given in either order.
        for (int c = qMin(c1, c2); c <= qMax(c1, c2); ++c) {
            if (Entry(grid, r1, c) <= 0)
                return false;
        }
        return true;
    }
    if (c1 == c2) {
        for (int r = qMin(r1, r2); r <= qMax(r1, r2); ++r) {
            if (Entry(grid, r, c1) <= 0)
                return false;
        }
    }
    return true;
}

// Walks right and down from each corner to the next one, so a segment is reported once, from its
// left or top end, and a gap ends the walk. Four equal cells in a 2 by 2 grid give four calls, all
// meeting at lattice position (2, 2).
void CMosaiqSkin::ForEachSplitLine(const Split_Grid_t& grid, const std::function<void(int, int, int, int)>& draw)
{
    const int lastRow = 2 * qBound(0, grid.rows, SPLIT_MAX_LINES);
    const int lastCol = 2 * qBound(0, grid.cols, SPLIT_MAX_LINES);
    const auto& L = grid.cells;
    for (int s = 0; s <= lastRow; ++s) {
        for (int p = 0; p <= lastCol; ++p) {
            if (L[s][p] != LATTICE_CORNER)
                continue;
            for (int k = p + 1; k <= lastCol && L[s][k] != LATTICE_NONE; ++k) {
                if (L[s][k] == LATTICE_CORNER) {
                    if (s != 0 && s != lastRow)
                        draw(s, p, s, k);
                    break;
                }
            }
            for (int l = s + 1; l <= lastRow && L[l][p] != LATTICE_NONE; ++l) {
                if (L[l][p] == LATTICE_CORNER) {
                    if (p != 0 && p != lastCol)
                        draw(s, p, l, p);
                    break;
                }
            }
        }
    }
}
