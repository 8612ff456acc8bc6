/*
 * Takes over the left mouse button on a child slider through an event filter and paints a scale
 * above it. A press, drag or release is turned into a value by ValueAt and set on the slider,
 * whose pressed and released signals are passed on as the widget's own. SetRange gives the limits
 * to the slider and keeps them for the painted numbers. Painting also places the slider, so that
 * scale and slider have the same length.
 */
#include "CLinSliderWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

namespace {
// Twenty intervals need 21 ticks, which is why the painting loop includes its upper bound.
constexpr int SCALE_INTERVALS = 20;
constexpr int SCALE_MARGIN = 16;
constexpr int LONG_TICK = 10;
constexpr int SHORT_TICK = 5;
} // namespace

CLinSliderWidget::CLinSliderWidget(QWidget* parent)
    : QWidget(parent)
    , m_pSlider(new QSlider(Qt::Horizontal, this))
{
    connect(m_pSlider, &QSlider::sliderReleased, this, &CLinSliderWidget::sliderReleased);
    connect(m_pSlider, &QSlider::sliderPressed, this, &CLinSliderWidget::sliderPressed);
    m_pSlider->installEventFilter(this);
}

// The handle's centre can travel only the groove less one handle width, so half a handle is taken
// off the position. With a groove of 200 from 0, a handle of 10 and a range of 0 to 100, x = 100
// gives 95 of 190, which is 50. Points beyond either end give the minimum or maximum.
int CLinSliderWidget::ValueAt(const QPoint& pos) const
{
    QStyleOptionSlider option;
    option.initFrom(m_pSlider);
    option.orientation = m_pSlider->orientation();
    option.minimum = m_pSlider->minimum();
    option.maximum = m_pSlider->maximum();
    option.sliderPosition = m_pSlider->sliderPosition();
    option.sliderValue = m_pSlider->value();
    option.upsideDown = m_pSlider->invertedAppearance();
    const QStyle* style = m_pSlider->style();
    const QRect groove = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, m_pSlider);
    const QRect handle = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, m_pSlider);
    const int span = groove.width() - handle.width();
    return QStyle::sliderValueFromPosition(m_pSlider->minimum(), m_pSlider->maximum(),
                                           pos.x() - groove.left() - handle.width() / 2, span, option.upsideDown);
}

bool CLinSliderWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pSlider || !m_pSlider->isEnabled())
        return QWidget::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (mouse->button() != Qt::LeftButton)
            break;
        // Down first, so that positions from playback no longer move the handle.
        m_pSlider->setSliderDown(true);
        // setSliderDown has already emitted sliderPressed, so a directly connected slot still sees
        // the old position.
        m_pSlider->setSliderPosition(ValueAt(mouse->position().toPoint()));
        return true;
    case QEvent::MouseMove:
        if (!m_pSlider->isSliderDown())
            break;
        m_pSlider->setSliderPosition(ValueAt(mouse->position().toPoint()));
        return true;
    case QEvent::MouseButtonRelease:
        if (mouse->button() != Qt::LeftButton || !m_pSlider->isSliderDown())
            break;
        m_pSlider->setSliderPosition(ValueAt(mouse->position().toPoint()));
        m_pSlider->setValue(m_pSlider->sliderPosition());
        // Comes last because it emits sliderReleased: whoever reads GetValue on that signal must
        // find the final value.
        m_pSlider->setSliderDown(false);
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

int CLinSliderWidget::GetValue() const
{
    return m_pSlider->value();
}

void CLinSliderWidget::SetValue(int value)
{
    m_pSlider->setValue(value);
}

void CLinSliderWidget::SetRange(int minimum, int maximum)
{
    m_nMinimum = minimum;
    m_nMaximum = maximum;
    m_pSlider->setRange(minimum, maximum);
}

void CLinSliderWidget::paintEvent(QPaintEvent* /*event*/)
{
    const int y = height() / 2 - 10;
    // Whole pixels per interval: a width of 450 gives 418 / 20 = 20, so the last tick is at 416
    // and the remainder stays free on the right.
    const int step = (width() - 2 * SCALE_MARGIN) / SCALE_INTERVALS;
    const int valueStep = (m_nMaximum - m_nMinimum) / SCALE_INTERVALS;
    QPainter painter(this);
    // The skin's text colour: a fixed black would vanish on the dark skin.
    painter.setPen(palette().color(QPalette::WindowText));
    // Declared outside the loop because the last tick's position also ends the base line and the
    // slider.
    int x = SCALE_MARGIN;
    for (int i = 0; i <= SCALE_INTERVALS; ++i) {
        x = SCALE_MARGIN + i * step;
        const bool end = i == 0 || i == SCALE_INTERVALS;
        painter.drawLine(x, y - (end ? LONG_TICK : SHORT_TICK), x, y);
        // The end numbers sit inside the scale beside their ticks, within the bar's height:
        // centred over the ticks they would be cut at the top and at both ends.
        if (end)
            painter.drawText(i == 0 ? QRect(x + 3, qMax(0, y - 20), 35, 20) : QRect(x - 38, qMax(0, y - 20), 35, 20),
                             (i == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                             QString::number(i * valueStep));
    }
    painter.drawLine(SCALE_MARGIN, y, x, y);
    // Setting the geometry while painting lets the slider follow each change of width; an
    // unchanged geometry has no effect.
    m_pSlider->setGeometry(SCALE_MARGIN, y, x - SCALE_MARGIN, m_pSlider->height());
}
