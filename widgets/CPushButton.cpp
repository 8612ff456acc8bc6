/*
 * Press and release run the base handling first, then set the bold look and, once an id is set,
 * emit sig_btnClick.
 */
#include "CPushButton.h"

CPushButton::CPushButton(QWidget* parent)
    : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    connect(this, &CPushButton::sig_btnChecked, this, &CPushButton::setChecked);
}

void CPushButton::SetButtonId(int id)
{
    m_id = id;
    m_hasId = true;
}

void CPushButton::SetCheckedState(bool checked)
{
    // The constructor's connection leads this to setChecked(bool), and other receivers of the
    // signal hear of the change too.
    emit sig_btnChecked(checked);
}

void CPushButton::setChecked(bool checked)
{
    SetBold(checked);
    QAbstractButton::setChecked(checked);
}

void CPushButton::SetBold(bool bold)
{
    QFont bolded = font();
    bolded.setBold(bold);
    setFont(bolded);
}

void CPushButton::mousePressEvent(QMouseEvent* event)
{
    QToolButton::mousePressEvent(event);
    SetBold(true);
    if (m_hasId)
        emit sig_btnClick(m_id, 0);
}

void CPushButton::mouseReleaseEvent(QMouseEvent* event)
{
    QToolButton::mouseReleaseEvent(event);
    SetBold(false);
    if (m_hasId)
        emit sig_btnClick(m_id, 1);
}
