/*
 * Shows a picture as a masked widget and lets the left button drag it sideways. A press records
 * the starting point, each move is worked out from that point and reported, and the release
 * reports the final place.
 */
#include "CShapeWidget.h"

#include "CMosaiqSkin.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr Qt::ImageConversionFlags THUMB_CONVERSION = Qt::ThresholdDither | Qt::AvoidDither;
} // namespace

CShapeWidget::CShapeWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_strPicture(CMosaiqSkin::GetInstance()->m_strSkinPath + QStringLiteral("/playback/PlaybackThumb.png"))
{
    // The mask limits both painting and mouse hits to the picture's opaque part. If the picture
    // can't be loaded, the widget gets an empty size and no mask.
    const QPixmap picture(m_strPicture, nullptr, THUMB_CONVERSION);
    resize(picture.size());
    if (!picture.isNull())
        setMask(picture.mask());
}

// Only y is applied now; the limits take effect at the next drag. The minimum must not exceed the
// maximum, as qBound relies on it.
void CShapeWidget::SetRange(int minimum, int maximum, int y)
{
    m_nCentreMin = minimum;
    m_nCentreMax = maximum;
    move(x(), y);
}

void CShapeWidget::slot_moveThumb(int /*x*/, int /*y*/)
{
}

void CShapeWidget::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, QPixmap(m_strPicture, nullptr, THUMB_CONVERSION));
}

void CShapeWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_bPressed = true;
    m_pressGlobal = event->globalPosition().toPoint();
    m_pressTopLeft = frameGeometry().topLeft();
    event->accept();
}

void CShapeWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // The limits are for the centre, so half the width is taken off: with a width of 10 and a
    // range of 100 to 500, left stays within 95 to 495. Global coordinates are used because local
    // ones shift as the widget moves under the pointer.
    const int halfWidth = width() / 2;
    const int dragged = event->globalPosition().toPoint().x() - m_pressGlobal.x();
    const int left = qBound(m_nCentreMin - halfWidth, m_pressTopLeft.x() + dragged, m_nCentreMax - halfWidth);
    move(left, m_pressTopLeft.y());
    emit sig_btnMove(left, m_pressTopLeft.y());
    event->accept();
}

void CShapeWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Cleared before the signal, so a receiver that asks IsPressed() gets false.
        m_bPressed = false;
        emit sig_btnRelease(x(), y());
    }
    QWidget::mouseReleaseEvent(event);
}
