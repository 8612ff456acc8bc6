#pragma once

#include <QVector>

// Column widths from shares of an area: each column its share, truncated to whole pixels; a
// column given a minimum (a text that must show whole) gets at least that, and what it needs
// beyond its share comes from the columns without one, in proportion to their shares, so the
// columns still take the room their shares add up to. Any thread.
QVector<int> ColumnShares(const QVector<double>& fractions, const QVector<int>& minimums_px, int area_px);
