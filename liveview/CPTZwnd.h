#pragma once

#include <QWidget>

class QPushButton;

// The PTZ panel of a live-view page, bound to the page's active window. For now it holds its
// mouse-simulator button and the signals the page follows; its pad, lens and function controls
// come with the panel itself. GUI thread only.
class CPTZwnd : public QWidget
{
    Q_OBJECT
public:
    CPTZwnd(int nPage, QWidget* parent);

    // Binds the panel to a window (0-74) of its page: the mouse button follows its mouse mode.
    void UpdatePtzStatus(int nWnd);
    // Inverts the check of the mouse button.
    void ToggleMouseButton();
    int BoundWindow() const { return m_nWnd; }

signals:
    void sig_MoreFunctions();
    void sig_btnMouse();

private:
    QPushButton* btnMouse = nullptr;
    int m_nPage = 0;
    int m_nWnd = -1;
};
