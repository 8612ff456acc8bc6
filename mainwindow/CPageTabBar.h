#pragma once

#include <QSize>
#include <QTabBar>

class QLabel;

// What the main window's and the tear-off windows' tab bars share: a width of 100 pixels for
// each tab that fits in the owner, close buttons 5 pixels below the top, picture tabs in the
// white skin, and a tab dragged above or below the bar reported to the owner with a scaled
// snapshot of its page following the pointer meanwhile. The start page's tab is never reported.
// GUI thread only.
class CPageTabBar : public QTabBar
{
    Q_OBJECT
public:
    ~CPageTabBar() override;

    // The number of tabs that fit in the owner window; returns it.
    int SetVisibleTabCount(int n);
    int VisibleTabCount() const { return m_nVisibleTabCount; }
    // The visible tabs at 100 pixels each, at the skin's tab height.
    QSize sizeHint() const override;

    // The top-level window that follows the pointer while a tab is dragged out.
    QWidget* DragPreview() const { return m_pPreview; }
    // A page fitted into 300 x 300 with integer arithmetic; empty for a page of no area.
    static QSize PreviewSize(QSize page);

    // A title as a tab or menu text that shows it as it reads: titles are names, never
    // mnemonics, so every "&" is doubled.
    static QString LiteralText(const QString& title);
    // The tab's text keeps the title, by which tabs are found and restored; only what the bar
    // draws shows its "&" literally.
    void initStyleOption(QStyleOptionTab* option, int tabIndex) const override;

protected:
    CPageTabBar(QWidget* parent, const QString& previewStyleSheet);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // Tab `index` was released above or below the bar at the screen point.
    virtual void TabDraggedOut(int index, const QPoint& globalPos) = 0;
    // A release left the bar without tabs.
    virtual void LastTabGone() = 0;

private:
    bool IsStartTab(int index) const;
    void ShowDragPreview(const QPoint& globalPos);
    void MakePictureTabs();

    bool m_bPressed = false;
    // Without a parent, so it can leave the window; deleted with the bar.
    QWidget* m_pPreview = nullptr;
    QLabel* m_pPreviewLabel = nullptr;
    int m_nVisibleTabCount = 0;
};
