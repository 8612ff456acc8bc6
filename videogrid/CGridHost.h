#pragma once

#include "MosaiqTypes.h"

#include <QString>

class QWidget;

// What the grid's cells, title bar and tool bars ask of the grid they belong to. The grid
// widget implements it; a part finds it as its parent widget and does without when the parent
// is no grid (a part shown on its own). A cell also connects itself by signature to its grid,
// which therefore declares these slots and signals:
//   slots   slot_setActiveWnd(int), slot_OnRightMouseClick(int),
//           slot_OnWndBtnClicked(int, Btn_type_EX), slot_dbWndClick(int, int);
//   signals sig_SendPtzCommand(int, int, int), sig_RectanglePoint(int, QPoint, QPoint),
//           sig_SelectRegion(int, QPoint, QPoint), sig_sendMouseMsg(int, int, QPoint),
//           sig_DragEvent(QTreeWidgetItem*, int), sig_btnStopClick(int, bool),
//           sig_btnCloseClick(int), sig_ReplaySeek(int, int).
class CGridHost
{
public:
    // The grid behind a parent widget, or null.
    static CGridHost* Of(QWidget* parent);

    // Title bar over a cell.
    virtual void showTitle(int wnd) = 0;
    virtual void hideTitle(int wnd) = 0;
    // Hides the title bar when the mouse has left the cell under it.
    virtual void hideTit() = 0;
    virtual void setText(QString text, int wnd) = 0;
    virtual void setChecked(Btn_type_EX kind, bool checked, int wnd) = 0;
    virtual void setTitleMousMsg(bool show, int wnd) = 0;
    // The window under the title bar, -1 none.
    virtual int TitleWnd() const = 0;
    // A title-bar button for the window under the bar.
    virtual void slot_wndBtnClick(Btn_type_EX kind) = 0;

    // Remote-control enlargement of a window.
    virtual void setMousMsg(int wnd, bool on) = 0;
    // The speed text of the active window, empty without one.
    virtual QString GetSpeedInfo() = 0;

protected:
    ~CGridHost() = default;
};
