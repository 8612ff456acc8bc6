/*
 * Turns the tab bar's two drag hooks into signals, which the main window connects to its own slots
 * while it is built.
 */
#include "FatherTabBar.h"

FatherTabBar::FatherTabBar(QWidget* parent)
    : CPageTabBar(parent, QStringLiteral("QWidget{background-color:rgba(255,255,255,100%);border:0px none;} "
                                         "QLabel{border:0px none;}"))
{
}

void FatherTabBar::TabDraggedOut(int index, const QPoint& globalPos)
{
    emit sig_tabDrag(index, globalPos);
}

void FatherTabBar::LastTabGone()
{
    emit sig_tabcount0();
}
