#pragma once

#include "CPageTabWindow.h"

class ChildTabBar;
class CTitleFrame;

// A tear-off window: a top-level window that takes the tabs dragged out of the main window or
// out of another tear-off window. Free while hidden; it hides when its last tab goes. The main
// window makes 17 and owns them. GUI thread only.
class ChildTabWidget : public CPageTabWindow
{
    Q_OBJECT
public:
    ChildTabWidget();

    // The painted title strip: close, maximise or restore and minimise.
    CTitleFrame* Frame() const override { return m_pFrame; }

public slots:
    // Opens or selects the page of a kind; the current tab stays, to the right of the page.
    void slot_TabOpen(tab_type tabType) override;
    // A tab of this window was released above or below its bar: the main window places it.
    void slol_tabDrag(int index, QPoint globalPos);

signals:
    void sig_tabDrag(int index, QPoint globalPos);

protected:
    int ReservedWidth() const override;
    QString TabSheetFile() const override;
    // The tab-list menu opens at the cursor.
    QPoint TabListPoint() const override;
    void LastTabClosed() override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_bMaximised = false;
    CTitleFrame* m_pFrame = nullptr;
};
