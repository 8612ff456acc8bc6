#pragma once

#include "CMosaiq.h"

#include <QList>
#include <QWidget>

// Reading a grid from outside, as the program sees it: each window's cell is the widget that
// holds the window's video label (label -> surface -> cell).
namespace MosaiqProbe {

inline QWidget* Label(CMosaiq& grid, int wnd)
{
    return static_cast<QWidget*>(grid.GetHWND(wnd));
}

inline QWidget* Cell(CMosaiq& grid, int wnd)
{
    return Label(grid, wnd)->parentWidget()->parentWidget();
}

// Windows whose cells are shown, in index order.
inline QList<int> ShownWindows(CMosaiq& grid, int wndCount)
{
    QList<int> shown;
    for (int wnd = 0; wnd < wndCount; ++wnd) {
        if (!Cell(grid, wnd)->isHidden())
            shown << wnd;
    }
    return shown;
}

inline QList<int> Range(int first, int count)
{
    QList<int> windows;
    for (int wnd = first; wnd < first + count; ++wnd)
        windows << wnd;
    return windows;
}

// The global centre of a window's cell.
inline QPoint CellCentre(CMosaiq& grid, int wnd)
{
    QWidget* cell = Cell(grid, wnd);
    return cell->mapToGlobal(cell->rect().center());
}

} // namespace MosaiqProbe
