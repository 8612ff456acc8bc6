#include "ChildTabWidget.h"

#include "ChildTabBar.h"
#include <QCoreApplication>

#include <QCloseEvent>
#include <QCursor>

namespace {

// The painted frame's space on the tab row besides the buttons' pictures.
constexpr int kFrameSpace = 100;

} // namespace

ChildTabWidget::ChildTabWidget()
    : CPageTabWindow(nullptr, new ChildTabBar(nullptr))
{
    setObjectName(QStringLiteral("ChildTabWidget"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QCoreApplication::applicationName());
    connect(static_cast<ChildTabBar*>(Bar()), &ChildTabBar::sigl_tabDrag, this, &ChildTabWidget::slol_tabDrag);
}

void ChildTabWidget::slot_TabOpen(tab_type tabType)
{
    OpenPage(tabType, false);
}

void ChildTabWidget::slol_tabDrag(int index, QPoint globalPos)
{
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
