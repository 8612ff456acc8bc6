/*
 * Runs a frameless window whose title strip is painted and hit-tested by the frame object. The
 * mouse and leave handlers hand their event to the frame first and then to the base class. A tab
 * released off the bar travels from the bar's signal through slol_tabDrag to sig_tabDrag.
 */
#include "ChildTabWidget.h"

#include "CTitleFrame.h"
#include "ChildTabBar.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QPainter>

namespace {

// The painted frame's space on the tab row besides the buttons' pictures.
constexpr int kFrameSpace = 100;

} // namespace

ChildTabWidget::ChildTabWidget()
    : CPageTabWindow(nullptr, new ChildTabBar(nullptr))
{
    setObjectName(QStringLiteral("ChildTabWidget"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    // The frame reads the maximised state through this pointer, so window and frame share one
    // flag; false leaves out the icon row.
    m_pFrame = new CTitleFrame(this, false, &m_bMaximised);
    setWindowTitle(QCoreApplication::applicationName());
    // The cast holds because the constructor handed the base class a ChildTabBar.
    connect(static_cast<ChildTabBar*>(Bar()), &ChildTabBar::sigl_tabDrag, this, &ChildTabWidget::slol_tabDrag);
}

void ChildTabWidget::slot_TabOpen(tab_type tabType)
{
    OpenPage(tabType, false);
}

void ChildTabWidget::slol_tabDrag(int index, QPoint globalPos)
{
    // Emitted before the layout update, so a directly connected receiver has already run when the
    // row is measured again.
    emit sig_tabDrag(index, globalPos);
    UpdateTabLayout();
}

int ChildTabWidget::ReservedWidth() const
{
    return TitlePictureWidth(QStringLiteral("addtab.png")) + TitlePictureWidth(QStringLiteral("tab_list.png")) +
           TitlePictureWidth(QStringLiteral("title.png")) + kFrameSpace;
}

QPoint ChildTabWidget::TabListPoint() const
{
    return QCursor::pos();
}

QString ChildTabWidget::TabSheetFile() const
{
    return QStringLiteral("/mystylesheet.qss");
}

void ChildTabWidget::LastTabClosed()
{
    close();
}

void ChildTabWidget::closeEvent(QCloseEvent* event)
{
    // Closing the window closes its tabs, last first, so the open-tab count stays true.
    for (int i = count() - 1; i >= 0; --i)
        RemoveSubTabSlot(i);
    event->accept();
}

void ChildTabWidget::mousePressEvent(QMouseEvent* event)
{
    // Closing takes the tabs with it, last first, and hides the window.
    const int button = m_pFrame->Press(event);
    // Only CLOSE is acted on here; every other result, NONE included, goes on to TabRowPressed.
    if (button == CTitleFrame::CLOSE)
        close();
    else
        TabRowPressed(button);
    CPageTabWindow::mousePressEvent(event);
}

void ChildTabWidget::mouseMoveEvent(QMouseEvent* event)
{
    m_pFrame->Move(event);
    CPageTabWindow::mouseMoveEvent(event);
}

void ChildTabWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_pFrame->Release();
    CPageTabWindow::mouseReleaseEvent(event);
}

void ChildTabWidget::leaveEvent(QEvent* event)
{
    m_pFrame->Leave();
    CPageTabWindow::leaveEvent(event);
}

void ChildTabWidget::paintEvent(QPaintEvent* event)
{
    // Without tabs the strip is not painted; the last three arguments concern the icon row, which
    // this window lacks.
    if (count() > 0) {
        QPainter painter(this);
        m_pFrame->Paint(painter, false, false, 0);
    }
    CPageTabWindow::paintEvent(event);
}
