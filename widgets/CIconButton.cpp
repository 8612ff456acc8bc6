/*
 * Swaps the icon between the parts of a strip as the mouse enters, presses, releases and leaves.
 * Each mouse handler sets the icon first and then hands the event to QPushButton, whose release
 * handling emits clicked and so runs btnclick last.
 */
#include "CIconButton.h"

#include "CGlobalContext.h"

#include <QIcon>

// The skin is read once, here; a later style change leaves this button's rest part as it was.
CIconButton::CIconButton(QWidget* parent)
    : QPushButton(parent)
    , m_normalIndex(CGlobalContext::GetInstance()->m_nStyle == 1 ? RestDark : RestLight)
{
    connect(this, &CIconButton::clicked, this, &CIconButton::btnclick);
}

void CIconButton::SetImage(QString path)
{
    m_imagePath = path;
    ShowPart(m_normalIndex);
    m_hasImage = true;
}

void CIconButton::ShowPart(int part)
{
    setIcon(QIcon(CGlobalContext::GetInstance()->GetHSlicePixmap(m_imagePath, StripParts, part)));
}

void CIconButton::btnclick()
{
    // The click has already toggled a checkable button, so isChecked() gives the new state.
    if (m_hasImage && isChecked())
        ShowPart(Hover);
}

void CIconButton::mousePressEvent(QMouseEvent* event)
{
    if (Follows())
        ShowPart(Pressed);
    QPushButton::mousePressEvent(event);
}

void CIconButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (Follows())
        ShowPart(m_hovered ? Hover : m_normalIndex);
    QPushButton::mouseReleaseEvent(event);
}

void CIconButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    if (Follows() && !isDown())
        ShowPart(Hover);
    QPushButton::enterEvent(event);
}

void CIconButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    if (Follows())
        ShowPart(m_normalIndex);
    QPushButton::leaveEvent(event);
}
