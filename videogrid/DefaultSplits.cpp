#include "DefaultSplits.h"

namespace {

Split_Info_t SplitOf(int rows, int cols, const QList<Split_Wnd_t>& cells)
{
    Split_Info_t split;
    split.row = rows;
    split.col = cols;
    split.count = static_cast<int>(cells.size());
    split.wnds = cells;
    return split;
}

// n x n unit cells in row-major order.
Split_Info_t UnitCells(int n)
{
    QList<Split_Wnd_t> cells;
    for (int k = 0; k < n * n; ++k)
        cells.append({k / n, k % n, k / n + 1, k % n + 1});
    return SplitOf(n, n, cells);
}

} // namespace

Split_Info_t DefaultNormalSplit(int index)
{
    switch (index) {
    case 0:
        return SplitOf(6, 6, {{0, 0, 6, 6}});
    case 1:
        return SplitOf(6, 6, {{0, 0, 3, 3}, {0, 3, 3, 6}, {3, 0, 6, 3}, {3, 3, 6, 6}});
    case 2:
        // A 4 x 4 block at the top left, two cells down its right, three along the bottom.
        return SplitOf(6, 6, {{0, 0, 4, 4}, {0, 4, 2, 6}, {2, 4, 4, 6}, {4, 0, 6, 2}, {4, 2, 6, 4}, {4, 4, 6, 6}});
    case 3:
        // A 3 x 3 block, three cells down the right, four along the bottom.
        return SplitOf(4, 4,
                       {{0, 0, 3, 3},
                        {0, 3, 1, 4},
                        {1, 3, 2, 4},
                        {2, 3, 3, 4},
                        {3, 0, 4, 1},
                        {3, 1, 4, 2},
                        {3, 2, 4, 3},
                        {3, 3, 4, 4}});
    case 4:
        return SplitOf(6, 6,
                       {{0, 0, 2, 2},
                        {0, 2, 2, 4},
                        {0, 4, 2, 6},
                        {2, 0, 4, 2},
                        {2, 2, 4, 4},
                        {2, 4, 4, 6},
                        {4, 0, 6, 2},
                        {4, 2, 6, 4},
                        {4, 4, 6, 6}});
    case 5:
        return UnitCells(4);
    case 6:
        return UnitCells(5);
    case 7:
        return UnitCells(6);
    case 8:
        return UnitCells(7);
    case 9:
        return UnitCells(8);
    default:
        return Split_Info_t();
    }
}
