/*
 * Turns two hooks of the base tab bar into a signal and into hiding the parent window.
 */
#include "ChildTabBar.h"

ChildTabBar::ChildTabBar(QWidget* parent)
    : CPageTabBar(parent, QStringLiteral("QWidget{background-color:rgba(255,255,255,50%)};"))
{
}

void ChildTabBar::TabDraggedOut(int index, const QPoint& globalPos)
{
    emit sigl_tabDrag(index, globalPos);
}

void ChildTabBar::LastTabGone()
{
    if (QWidget* window = parentWidget())
        window->hide();
}
