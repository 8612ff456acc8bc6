#include "CTimerSlider.h"

#include "CMosaiqSkin.h"
#include "CShapeWidget.h"
#include "CTimerLine.h"
#include "CustomControlProperty.h"
#include "TimeScale.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {

// Rows of the scale, in slider pixels.
constexpr int LABEL_BAND_BOTTOM = 20;
constexpr int TICK_BOTTOM = 33;
constexpr int BAR_TOP = 22;
constexpr int BAR_HEIGHT = 13;
constexpr int THUMB_TOP = 35;
// Placement before the first paint.
constexpr int INITIAL_BAR_TOP = 20;
constexpr int INITIAL_BAR_HEIGHT = 10;
// A press between these rows (on the bar) does not pan.
constexpr int PAN_FREE_TOP = 20;
constexpr int PAN_FREE_BOTTOM = 30;
constexpr int LABEL_BOX_WIDTH = 35;
constexpr int LABEL_BOX_LEFT = 18;
// The first and last labels stand this far in from the ends, clear of the end ticks.
constexpr int LABEL_END_GAP = 3;
constexpr int WHEEL_NOTCH = 120;

} // namespace

CTimerSlider::CTimerSlider(QWidget* parent)
    : QFrame(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CTimerSlider"));
    resize(400, 20);
    setStyleSheet(QString());
    setWindowTitle(QStringLiteral("CTimerSlider"));
    setProperty(kCustomControlProperty, true);
    m_pThumb = new CShapeWidget(this);
    connect(m_pThumb, &CShapeWidget::sig_btnRelease, this, &CTimerSlider::slot_BtnRelease);
    connect(m_pThumb, &CShapeWidget::sig_btnMove, this, &CTimerSlider::slot_BtnMoved);
    m_pThumb->move(0, 0);
    m_pThumb->show();
}

void CTimerSlider::SetRange(int count)
{
    if (!m_pLine) {
        m_pLine = new CTimerLine(this);
        connect(m_pLine, &CTimerLine::sig_mouseDbClick, this, &CTimerSlider::slot_MouseDbClice);
        m_pThumb->raise();
    }
    m_pLine->SetCount(static_cast<unsigned int>(qMax(0, count)));
    m_nCount = qMax(0, count);
    m_dLineEnd = width();
    m_pLine->setGeometry(0, INITIAL_BAR_TOP, width(), INITIAL_BAR_HEIGHT);
    m_pThumb->move(-m_pThumb->width() / 2, INITIAL_BAR_TOP);
}

bool CTimerSlider::SetColors(const QList<QRgb>& colours)
{
    return m_pLine && m_pLine->SetColors(colours);
}

bool CTimerSlider::IsThumbPressed() const
{
    return m_pThumb->IsPressed();
}

void CTimerSlider::SetThumbPos(int x, int y)
{
    // Let go where it stood, the thumb keeps the second it marks rather than its pixel's.
    if (QPoint(x, y) == m_thumbPos)
        return;
    m_thumbPos = QPoint(x, y);
    const double span = ThumbSpan();
    if (span <= 0)
        return;
    const double seconds = std::trunc((x - m_dThumbLeftLimit) * m_nCount / span);
    // A thumb half out at either end still marks a second of the day.
    m_nValue = static_cast<int>(qBound(0.0, seconds, static_cast<double>(m_nCount)));
}

void CTimerSlider::slot_BtnMoved(int x, int y)
{
    SetThumbPos(x, y);
    emit sig_SliderMoved(m_nValue);
}

void CTimerSlider::slot_BtnRelease(int x, int y)
{
    SetThumbPos(x, y);
    emit sig_SliderReleased(m_nValue);
}

void CTimerSlider::slot_SetCurNum(int seconds)
{
    m_nValue = seconds;
    if (m_nCount <= 0)
        return;
    const int x = static_cast<int>(std::trunc(m_dThumbLeftLimit + seconds * ThumbSpan() / m_nCount));
    m_thumbPos = QPoint(x, m_pThumb->y());
    m_pThumb->move(m_thumbPos);
}

void CTimerSlider::slot_MouseDbClice(int x)
{
    SetThumbPos(static_cast<int>(std::trunc(x + m_dThumbLeftLimit)), m_thumbPos.y());
    m_pThumb->move(m_thumbPos);
    emit sig_SliderMoved(m_nValue);
    emit sig_MouseDbCLick(m_nValue);
}

void CTimerSlider::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setPen(CMosaiqSkin::GetInstance()->m_nStyle == 1 ? QColor(157, 156, 155) : QColor(33, 33, 33));
    QFont labelFont = painter.font();
    labelFont.setFamily(QStringLiteral("微软雅黑"));
    painter.setFont(labelFont);

    const int w = width();
    const double zoom = m_dViewWidth > 0 ? m_dCurrentWidth / m_dViewWidth : 1.0;
    const TimeScale scale = TimeScale::ForZoom(zoom);
    // Only what the paint needs: a scale zoomed in has thousands of ticks off the view.
    const QRect dirty = event->rect().adjusted(-LABEL_BOX_WIDTH, 0, LABEL_BOX_WIDTH, 0);
    double x = 0;
    for (int i = 0; i <= scale.intervals; ++i) {
        x = static_cast<double>(i) * w / scale.intervals;
        const int tickX = static_cast<int>(x);
        if (tickX < dirty.left() || tickX > dirty.right())
            continue;
        painter.drawLine(tickX, LABEL_BAND_BOTTOM - scale.TickPixels(i), tickX, TICK_BOTTOM);
        if (!scale.IsLabelled(i))
            continue;
        QRect box(tickX - LABEL_BOX_LEFT, 0, LABEL_BOX_WIDTH, LABEL_BAND_BOTTOM);
        int alignment = Qt::AlignCenter;
        // A label centred on the first or last tick would be cut by the end, and one flush with it
        // runs into the end tick: it stands a little inside.
        if (box.left() < LABEL_END_GAP) {
            box.moveLeft(LABEL_END_GAP);
            alignment = Qt::AlignLeft | Qt::AlignVCenter;
        } else if (box.right() >= w - LABEL_END_GAP) {
            box.moveRight(w - 1 - LABEL_END_GAP);
            alignment = Qt::AlignRight | Qt::AlignVCenter;
        }
        painter.drawText(box, alignment, scale.Label(i));
    }
    m_dDrawnEnd = x;
    if (m_pLine && m_bRelayout)
        Relayout();
}

void CTimerSlider::Relayout()
{
    m_bRelayout = false;
    m_pLine->setGeometry(0, BAR_TOP, static_cast<int>(m_dDrawnEnd), BAR_HEIGHT);
    m_dThumbWidth = m_pThumb->width();
    const double halfThumb = m_dThumbWidth / 2;
    const double leftLimit = 0 - halfThumb;
    if (leftLimit == m_dThumbLeftLimit && m_dDrawnEnd == m_dLineEnd && THUMB_TOP == m_dThumbTop)
        return;
    m_pThumb->SetRange(0, static_cast<int>(m_dDrawnEnd), THUMB_TOP);
    double thumbX = leftLimit;
    const double oldSpan = m_dLineEnd - m_dThumbLeftLimit - halfThumb;
    // The first layout puts the thumb at the start of the day; later ones keep its second.
    if (m_dThumbLeftLimit != 0 && oldSpan > 0)
        thumbX = std::trunc((m_pThumb->x() - m_dThumbLeftLimit) * m_dDrawnEnd / oldSpan) - halfThumb;
    m_dThumbLeftLimit = leftLimit;
    m_dLineEnd = m_dDrawnEnd;
    m_dThumbTop = THUMB_TOP;
    m_thumbPos = QPoint(static_cast<int>(thumbX), THUMB_TOP);
    m_pThumb->move(m_thumbPos);
}

void CTimerSlider::resizeEvent(QResizeEvent* event)
{
    m_bRelayout = true;
    QFrame::resizeEvent(event);
    const QWidget* view = parentWidget();
    if (view && view->width() != m_dViewWidth) {
        // A new visible width brings the zoom back to 1.
        m_dViewWidth = view->width();
        m_dCurrentWidth = m_dViewWidth;
    }
}

void CTimerSlider::wheelEvent(QWheelEvent* event)
{
    // Before the first paint there is no scale to zoom.
    if (!(m_dDrawnEnd * kMaxZoom > m_dLineEnd) || m_dViewWidth <= 0 || m_dCurrentWidth <= 0)
        return;
    const int notches = event->angleDelta().y() / WHEEL_NOTCH;
    const double widest = qMin(m_dViewWidth * kMaxZoom, static_cast<double>(QWIDGETSIZE_MAX));
    const double newWidth = qBound(m_dViewWidth, std::trunc(m_dViewWidth * (m_dCurrentWidth / m_dViewWidth + notches)),
                                   qMax(widest, m_dViewWidth));
    resize(static_cast<int>(newWidth), height());
    m_bRelayout = true;

    double newX = std::trunc(event->position().x() * (1 - newWidth / m_dCurrentWidth) + x());
    if (newX >= 0)
        newX = 0;
    if (newX + newWidth <= m_dViewWidth && newWidth >= m_dViewWidth)
        newX = m_dViewWidth - newWidth;
    move(static_cast<int>(newX), y());
    m_dCurrentWidth = newWidth;
    m_bRelayout = true;
    update();
}

void CTimerSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const int pressY = event->position().toPoint().y();
        if (pressY > PAN_FREE_BOTTOM || pressY < PAN_FREE_TOP)
            m_bPanning = true;
        m_pressPos = pos();
        m_pressGlobalPos = event->globalPosition().toPoint();
    }
    QFrame::mousePressEvent(event);
}

void CTimerSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bPanning) {
        double newX = m_pressPos.x() + (event->globalPosition().toPoint().x() - m_pressGlobalPos.x());
        if (newX > 0)
            newX = 0;
        if (newX + m_dDrawnEnd <= m_dViewWidth && m_dViewWidth <= m_dDrawnEnd)
            newX = m_dViewWidth - m_dDrawnEnd;
        move(static_cast<int>(newX), m_pressPos.y());
    }
    QFrame::mouseMoveEvent(event);
}

void CTimerSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_bPanning = false;
    QFrame::mouseReleaseEvent(event);
}
