#include "CLinSliderWidget.h"

#include <QPainter>
#include <QSlider>

namespace {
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
    const int step = (width() - 2 * SCALE_MARGIN) / SCALE_INTERVALS;
    const int valueStep = (m_nMaximum - m_nMinimum) / SCALE_INTERVALS;
    QPainter painter(this);
    painter.setPen(Qt::black);
    int x = SCALE_MARGIN;
    for (int i = 0; i <= SCALE_INTERVALS; ++i) {
        x = SCALE_MARGIN + i * step;
        const bool end = i == 0 || i == SCALE_INTERVALS;
        painter.drawLine(x, y - (end ? LONG_TICK : SHORT_TICK), x, y);
        if (end)
            painter.drawText(QRect(x - 18, y - 20, 35, 20), Qt::AlignCenter, QString::number(i * valueStep));
    }
    painter.drawLine(SCALE_MARGIN, y, x, y);
    m_pSlider->setGeometry(SCALE_MARGIN, y, x - SCALE_MARGIN, m_pSlider->height());
}
