/*
 * Passes a double click to QWidget's handling, then emits sig_openedit.
 */
#include "CDoubleLabel.h"

CDoubleLabel::CDoubleLabel(QWidget* parent)
    : QLabel(parent, Qt::WindowFlags())
{
}

void CDoubleLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    emit sig_openedit();
}
