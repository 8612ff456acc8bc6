/*
 * Computes the widths in two passes: the first gives out the shares and sums what the minimums
 * need beyond them, the second takes that sum from the columns without a minimum.
 */
#include "ColumnShares.h"

#include <QtGlobal>

QVector<int> ColumnShares(const QVector<double>& fractions, const QVector<int>& minimums_px, int area_px)
{
    const int columns = static_cast<int>(fractions.size());
    QVector<int> widths(columns);
    int extra = 0;
    double freeShares = 0.0;
    for (int column = 0; column < columns; ++column) {
        widths[column] = static_cast<int>(area_px * fractions[column]);
        const int minimum = column < minimums_px.size() ? minimums_px[column] : 0;
        if (minimum > 0) {
            extra += qMax(0, minimum - widths[column]);
            widths[column] = qMax(widths[column], minimum);
        } else {
            freeShares += fractions[column];
        }
    }
    if (extra == 0 || freeShares <= 0.0)
        return widths;
    for (int column = 0; column < columns; ++column) {
        const int minimum = column < minimums_px.size() ? minimums_px[column] : 0;
        // With 200 pixels, shares 0.25 and 0.75 and a minimum of 80 on the first, 50 grows to 80
        // and the second gives up 30, leaving 120. Rounding up keeps the total from growing.
        if (minimum <= 0)
            widths[column] = qMax(0, widths[column] - qCeil(extra * fractions[column] / freeShares));
    }
    return widths;
}
