#pragma once

#include <QList>

// One cell of a split in grid-line units: x1 and x2 are the row lines at its top and bottom
// edges, y1 and y2 the column lines at its left and right edges.
struct Split_Wnd_t
{
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;

    bool operator==(const Split_Wnd_t& other) const
    {
        return x1 == other.x1 && y1 == other.y1 && x2 == other.x2 && y2 == other.y2;
    }
};

// One split layout of a page: a grid of rows and columns and one cell per window, in window
// order. `count` always equals the number of cells.
struct Split_Info_t
{
    int row = 0;
    int col = 0;
    int count = 0;
    QList<Split_Wnd_t> wnds;

    bool operator==(const Split_Info_t& other) const
    {
        return row == other.row && col == other.col && count == other.count && wnds == other.wnds;
    }
};

// Rows and columns of a split that the editor and the lattice can hold.
constexpr int SPLIT_MAX_LINES = 8;
// Normal and custom splits each.
constexpr int SPLIT_TABLE_SIZE = 10;
// The doubled grid: index 2i is grid line i, index 2i+1 the span between lines i and i+1.
constexpr int SPLIT_LATTICE_SIZE = 2 * SPLIT_MAX_LINES + 2;

// Values of a lattice entry.
constexpr int LATTICE_NONE = 0;
constexpr int LATTICE_LINE = 1;
constexpr int LATTICE_CORNER = 2;

// The edge lattice of a split: [even][even] grid points, [even][odd] spans on row lines,
// [odd][even] spans on column lines, [odd][odd] cell insides (always 0). Only indices up to
// 2 x rows and 2 x cols are meaningful.
struct Split_Grid_t
{
    int rows = 0;
    int cols = 0;
    int cells[SPLIT_LATTICE_SIZE][SPLIT_LATTICE_SIZE] = {};
};
