/*
 * Derives paging figures from row and scroll-bar measurements, with Fitting as the shared page
 * size and PageStep feeding CurrentPage.
 */
#include "PagerMetrics.h"

#include <algorithm>

int PagerMetrics::Fitting() const
{
    if (rowHeight <= 0)
        return 0;
    // Height 300 with rows of 30 gives 10 - 1 = 9; height 50 gives 0, raised to 1.
    return std::max(viewHeight / rowHeight - 1, 1);
}

int PagerMetrics::RowsPerPage() const
{
    if (!bound)
        return -1;
    return rows == 0 ? 0 : Fitting();
}

int PagerMetrics::PageCount() const
{
    if (!bound)
        return -1;
    const int perPage = Fitting();
    if (rows == 0 || perPage == 0)
        return 1;
    // Rounds up: 20 rows at 9 a page make 3 pages.
    return rows / perPage + (rows % perPage != 0 ? 1 : 0);
}

bool PagerMetrics::CanStep() const
{
    return bound && rowHeight > 0 && rows - Fitting() > 0 && scrollMax > 0;
}

int PagerMetrics::PageStep() const
{
    if (!CanStep())
        return 0;
    const int perPage = Fitting();
    // CanStep keeps the divisor above 0, and the wide product cannot overflow. A scrollMax of 11
    // with those 20 rows gives 99 / 11 = 9.
    return int(static_cast<long long>(scrollMax) * perPage / (rows - perPage));
}

int PagerMetrics::CurrentPage() const
{
    if (!bound)
        return -1;
    const int step = PageStep();
    // Also reached when the division truncates to 0.
    if (step == 0)
        return 1;
    const int page = scrollValue / step + (scrollValue % step != 0 ? 1 : 0) + 1;
    return std::max(page, 1);
}
