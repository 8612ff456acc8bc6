/*
 * Draws one day's periods as a bar and turns left-button strokes into edits of the bound slots.
 * The press decides whether the whole stroke paints or erases and where it starts. Moves and the
 * release pass the pointer position to ApplyStroke, which turns pixels into cells, checks the slot
 * limit and changes the slots through DaySections. Strokes, scale and frame all take their
 * geometry from CellWidth, so they line up.
 */
#include "CTimeWidget.h"

#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CustomControlProperty.h"
#include "DaySections.h"
#include "InformationBox.h"
#include "ScheduleCursor.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

constexpr int kScaleHeight = 15;
constexpr int kHalfHours = 48;

int SkinStyle()
{
    return CGlobalContext::GetInstance()->m_nStyle;
}

QString SkinPicture(const char* relativePath)
{
    return CGlobalContext::GetInstance()->m_strSkinPath + QLatin1String(relativePath);
}

} // namespace

CTimeWidget::CTimeWidget(QWidget* parent)
    : QWidget(parent)
    , m_fillPixmap(SkinPicture("/Playback/color_green.png"))
{
    // Strokes paint and erase its cells: floating notices keep off it.
    setProperty(kCustomControlProperty, true);
    setMouseTracking(true);
}

CTimeWidget::~CTimeWidget() = default;

void CTimeWidget::SetSections(Time_Section_t* day)
{
    m_sections = day;
    // A stroke begun on the previous day must not go on editing the new one.
    m_pressed = false;
    update();
}

void CTimeWidget::MergeSections()
{
    if (m_sections)
        DaySections::Merge(m_sections);
}

void CTimeWidget::SetShowScale(bool show)
{
    m_showScale = show;
    update();
}

int CTimeWidget::CellWidth() const
{
    // Whole pixels only: a width of 1000 with margin 10 gives 10-pixel cells and a 960-pixel bar,
    // and the remaining 30 pixels stay empty at the right.
    return (width() - m_margin) / kCells;
}

int CTimeWidget::CellAt(int x) const
{
    // Needs a cell width above 0, which the mouse handlers check through AcceptsStrokes. With
    // 10-pixel cells and margin 10, x 35 falls in cell 2.
    return static_cast<int>(std::trunc(double(x - m_margin) / CellWidth()));
}

bool CTimeWidget::HitTest(int x) const
{
    if (x < m_margin || x > m_margin + BarSpan())
        return false;
    const int cell = CellAt(x);
    return DaySections::Covers(m_sections, cell * kCellSeconds, (cell + 1) * kCellSeconds);
}

void CTimeWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !AcceptsStrokes())
        return;
    const int x = event->position().toPoint().x();
    m_pressed = true;
    // A press beside the bar counts as free and starts a painting stroke. Left of the bar it
    // changes nothing yet, because ApplyStroke returns when the clamped position equals the start.
    m_drawMode = !HitTest(x);
    m_startX = std::max(x, m_margin);
    ApplyStroke(x);
}

void CTimeWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!AcceptsStrokes())
        return;
    const int x = event->position().toPoint().x();
    if (m_pressed) {
        // The start stays at the press, so each move applies the whole range from there again, not
        // just the step since the last move.
        if (std::abs(double(x - m_startX)) >= CellWidth())
            ApplyStroke(x);
        return;
    }
    ShowScheduleCursor(this, HitTest(x));
}

void CTimeWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !AcceptsStrokes())
        return;
    const int x = event->position().toPoint().x();
    if (m_pressed && std::abs(x - m_startX) >= width() / kCells)
        ApplyStroke(x);
    m_pressed = false;
}

void CTimeWidget::ApplyStroke(int x)
{
    const int barEnd = m_margin + BarSpan();
    if (x < m_margin) {
        x = m_margin;
        if (m_startX == x)
            return;
    }
    m_startX = std::min(m_startX, barEnd);
    if (x > barEnd) {
        x = barEnd;
        if (m_startX == x)
            return;
    }
    int first = CellAt(m_startX);
    int last = CellAt(x);
    // A stroke within one cell covers that cell: a press at x 35 with 10-pixel cells gives 2 to 3,
    // or 1800 to 2700 seconds. At the bar's end both are 96, no cell follows, and the stroke is
    // dropped below.
    if (first == last && last != kCells)
        ++last;
    if (first == last)
        return;
    // A leftward stroke from cell 5 to cell 2 becomes the range 2 to 5, which excludes cell 5; the
    // press has already applied that one.
    if (first > last)
        std::swap(first, last);

    const int beginSec = first * kCellSeconds;
    const int endSec = last * kCellSeconds;
    if (RefusesSeventhPeriod(beginSec, endSec)) {
        // Ends the stroke before the notice, so that later moves don't raise it again.
        m_pressed = false;
        ShowInformation(TranslateKey("RecordPlan.The Period amount shall not be more than 6!"));
        return;
    }
    if (m_drawMode) {
        DaySections::AddRange(m_sections, beginSec, endSec);
        DaySections::Merge(m_sections);
    } else {
        DaySections::RemoveRange(m_sections, beginSec, endSec);
    }
    update();
}

bool CTimeWidget::RefusesSeventhPeriod(int beginSec, int endSec) const
{
    // On a full day, painting passes only if one end of the range touches a period, and erasing
    // only if it splits none.
    if (!DaySections::IsFull(m_sections))
        return false;
    if (m_drawMode)
        return !DaySections::Touches(m_sections, beginSec) && !DaySections::Touches(m_sections, endSec);
    return DaySections::WouldSplit(m_sections, beginSec, endSec);
}

int CTimeWidget::BarTop() const
{
    if (!m_showScale)
        return 0;
    const int rest = height() - kScaleHeight;
    // The odd pixel goes above the bar so that it ends at the lower edge: height 50 leaves 35, the
    // top is 33 and the bar 17 high.
    return rest / 2 + rest % 2 + kScaleHeight;
}

void CTimeWidget::paintEvent(QPaintEvent*)
{
    if (!m_sections)
        return;
    const int top = BarTop();
    // Set before the periods and the frame are painted, since both use it.
    m_barHeight = m_showScale ? (height() - kScaleHeight) / 2 : height();

    QPainter painter(this);
    painter.setFont(QFont(QStringLiteral("微软雅黑")));
    if (m_showScale)
        PaintScale(painter, top);
    PaintPeriods(painter, top);
    PaintFrame(painter, top);
}

void CTimeWidget::PaintScale(QPainter& painter, int top) const
{
    const int halfHour = 2 * CellWidth();
    const QColor hourText = SkinStyle() == 1 ? Qt::white : Qt::black;
    for (int i = 0; i <= kHalfHours; ++i) {
        const int x = i * halfHour + m_margin;
        const bool fullHour = i % 2 == 0;
        painter.setPen(Qt::black);
        painter.drawLine(x, top - (fullHour ? 10 : 5), x, top);
        if (fullHour) {
            painter.setPen(hourText);
            painter.drawText(QRect(x - 10, 0, 20, top - 10), Qt::AlignCenter, QString::number(i / 2));
        }
    }
}

void CTimeWidget::PaintPeriods(QPainter& painter, int top) const
{
    // 64 bits, because seconds times pixels can pass the int range: 86400 times a span of 24960
    // already does.
    const qint64 span = BarSpan();
    for (int k = 0; k < kSectionsPerDay; ++k) {
        const Time_Section_t& slot = m_sections[k];
        const int begin = slot.BeginSeconds();
        // The all-day period of a reset schedule ends 23:59:59; it is drawn to the end of the day.
        const int end =
            slot.EndSeconds() == DaySections::kSecondsPerDay - 1 ? DaySections::kSecondsPerDay : slot.EndSeconds();
        if (begin >= end)
            continue;
        // On a 960-pixel bar an hour becomes 40 pixels, while 60 seconds round down to 0 and are
        // widened to 1 below.
        int periodWidth = int((end - begin) * span / DaySections::kSecondsPerDay);
        if (periodWidth == 0) {
            // Too short to show at this width: painting leaves the schedule as it is.
            if (end - begin < 60)
                continue;
            periodWidth = 1;
        }
        const int x = int(begin * span / DaySections::kSecondsPerDay) + m_margin;
        painter.drawPixmap(QRect(x, top, periodWidth, m_barHeight), m_fillPixmap);
    }
}

void CTimeWidget::PaintFrame(QPainter& painter, int top) const
{
    const int span = BarSpan();
    const int halfHour = 2 * CellWidth();
    painter.setPen(SkinStyle() == 1 ? QColor(157, 156, 155) : QColor(57, 56, 55));
    painter.drawLine(m_margin, top, m_margin + span, top);
    painter.drawLine(m_margin, top + m_barHeight - 1, m_margin + span, top + m_barHeight - 1);
    // Hour 24 draws the closing line at the bar's right end.
    for (int hour = 0; hour <= 24; ++hour) {
        const int x = hour * 2 * halfHour + m_margin;
        painter.drawLine(x, top, x, top + m_barHeight);
    }
}

void CTimeWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update();
}
