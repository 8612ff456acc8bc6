/*
 * Paints a ring of bars and turns it with a QObject timer. m_timerId is both the timer's id and
 * the running state, with -1 for stopped, so Start, Stop and SetDelay must keep it in step with
 * the timer. Each tick advances m_angle by one bar and requests a repaint, which draws the bars
 * backwards from the leading one with falling opacity.
 */
#include "CWaitingDialog.h"

#include <QPainter>

namespace {
constexpr int BAR_COUNT = 12;
constexpr int DEGREES_PER_BAR = 360 / BAR_COUNT;
} // namespace

CWaitingDialog::CWaitingDialog(QWidget* parent)
    : QDialog(parent)
{
    // No window type: with a parent it is a plain child widget.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

CWaitingDialog::~CWaitingDialog() = default;

void CWaitingDialog::Start()
{
    m_angle = 0;
    // A second Start only rewinds the angle: another startTimer would leave the first timer
    // running with its id lost.
    if (m_timerId == -1)
        m_timerId = startTimer(m_delay);
}

void CWaitingDialog::Stop()
{
    if (m_timerId != -1)
        killTimer(m_timerId);
    m_timerId = -1;
    update();
}

void CWaitingDialog::SetShowWhenStopped(bool show)
{
    m_showWhenStopped = show;
    update();
}

void CWaitingDialog::SetDelay(int delay_ms)
{
    // A running timer is replaced, since its interval is fixed when it starts; a stopped spinner
    // uses the new delay at its next Start.
    const bool running = m_timerId != -1;
    if (running)
        killTimer(m_timerId);
    m_delay = delay_ms;
    if (running)
        m_timerId = startTimer(m_delay);
}

void CWaitingDialog::SetBarColor(const QColor& colour)
{
    m_barColor = colour;
    update();
}

void CWaitingDialog::timerEvent(QTimerEvent* /*event*/)
{
    m_angle = (m_angle + DEGREES_PER_BAR) % 360;
    update();
}

CWaitingDialog::BarGeometry CWaitingDialog::BarGeometryFor(int side)
{
    // A side of 33 gives an outer radius of 16, an inner radius of 6, bars 10 high and 3 wide, and
    // a corner radius of 1.
    BarGeometry bars;
    bars.outerRadius = static_cast<int>((side - 1) * 0.5);
    bars.innerRadius = static_cast<int>((side - 1) * 0.5 * 0.4);
    bars.barHeight = bars.outerRadius - bars.innerRadius;
    // Small spinners get relatively wider bars so they stay visible.
    bars.barWidth = static_cast<int>(bars.barHeight * (side > 32 ? 0.3 : 0.35));
    bars.cornerRadius = bars.barWidth / 2;
    return bars;
}

void CWaitingDialog::paintEvent(QPaintEvent* event)
{
    if (!m_showWhenStopped && !IsRunning())
        return;

    const BarGeometry bars = BarGeometryFor(qMin(width(), height()));

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < BAR_COUNT; ++i) {
        QColor colour = m_barColor;
        // Bar 0 is opaque, bar 6 half transparent, and bar 11 keeps a twelfth of the opacity.
        colour.setAlphaF(1.0 - static_cast<double>(i) / BAR_COUNT);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.save();
        painter.translate(QRectF(rect()).center());
        painter.rotate(m_angle - DEGREES_PER_BAR * i);
        painter.drawRoundedRect(static_cast<int>(-bars.barWidth * 0.5), -(bars.innerRadius + bars.barHeight),
                                bars.barWidth, bars.barHeight, bars.cornerRadius, bars.cornerRadius, Qt::AbsoluteSize);
        painter.restore();
    }
    // Only one painter may be active on a widget at a time, so this one ends before the base class
    // paints.
    painter.end();
    QDialog::paintEvent(event);
}
