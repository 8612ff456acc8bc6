/*
 * Emits sig_focusIn first, so directly connected slots finish before the base handles the focus.
 */
#include "CPasswordlineEdit.h"

CPasswordlineEdit::CPasswordlineEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

void CPasswordlineEdit::focusInEvent(QFocusEvent* event)
{
    emit sig_focusIn();
    QLineEdit::focusInEvent(event);
}
