/*
 * Paints the stored text centred over the whole widget, choosing light grey for style 1 and
 * near-black otherwise at each paint.
 */
#include "CMyLabel.h"

#include "CGlobalContext.h"

#include <QPainter>

CMyLabel::CMyLabel(QWidget* parent)
    : QWidget(parent, Qt::WindowFlags())
{
}

void CMyLabel::SetText(QString text)
{
    m_text = text;
    repaint();
}

void CMyLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(QFont(QStringLiteral("微软雅黑")));
    painter.setPen(CGlobalContext::GetInstance()->m_nStyle == 1 ? QColor(220, 220, 220) : QColor(33, 33, 33));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
