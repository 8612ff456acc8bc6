#include "CDoubleButton.h"

CDoubleButton::CDoubleButton(QWidget* parent)
    : QPushButton(parent)
{
}

void CDoubleButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // QWidget's handling passes the double click on as one more press.
    QWidget::mouseDoubleClickEvent(event);
    emit doubleclick();
}
