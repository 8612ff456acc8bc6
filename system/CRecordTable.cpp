/*
 * Shows one day's record periods as coloured bands and changes them by mouse strokes. A press
 * chooses painting or erasing by whether the pressed cell is covered, and press, move and release
 * hand the pointer position to ApplyRange, which makes a range of whole cells from it and the
 * press. RefusesRange tests that range first; then it is merged into or cut out of a copy of the
 * day, and the copy replaces the row's slots only if it fits. Otherwise Refuse ends the stroke
 * with a message. The cell arithmetic rests on CellWidth, which must not be 0 when CellAt is
 * called.
 */
#include "CRecordTable.h"

#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CustomControlProperty.h"
#include "InformationBox.h"
#include "RecordPeriodRules.h"
#include "ScheduleCursor.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

QString SkinPicture(const char* relativePath)
{
    return CGlobalContext::GetInstance()->m_strSkinPath + QLatin1String(relativePath);
}

bool DarkSkin()
{
    return CGlobalContext::GetInstance()->m_nStyle == 1;
}

// How a slot [sb, se] lies against an erased range [pb, pe]: 1 the range lies inside it, 2 it
// lies inside the range, 3 it starts inside the range and ends after it, 4 it starts before
// the range and ends inside it, 0 no overlap.
int EraseClass(int sb, int se, int pb, int pe)
{
    // With a range of 10:00 to 11:00, a slot of 9:00 to 12:00 gives 1, 10:00 to 11:00 gives 2,
    // 10:30 to 12:00 gives 3 and 9:00 to 10:30 gives 4. A slot that only touches the range, such
    // as 11:00 to 12:00, gives 0. The later tests rely on the earlier ones having failed.
    if (sb < pb && se > pe)
        return 1;
    if (sb >= pb && se <= pe)
        return 2;
    if (sb >= pb && sb < pe)
        return 3;
    if (se > pb && se <= pe)
        return 4;
    return 0;
}

} // namespace

CRecordTable::CRecordTable(QWidget* parent)
    : QWidget(parent)
    , m_greenPixmap(SkinPicture("/RecordPlan/color_green.png"))
    , m_yellowPixmap(SkinPicture("/RecordPlan/color_yellow.png"))
    , m_redPixmap(SkinPicture("/RecordPlan/color_red.png"))
{
    // Strokes paint and erase its cells: floating notices keep off it.
    setProperty(kCustomControlProperty, true);
    // Without tracking, Qt sends move events only while a button is held, and the cursor could not
    // change on hovering.
    setMouseTracking(true);
}

CRecordTable::~CRecordTable() = default;

void CRecordTable::SetRuler(bool ruler)
{
    m_bRuler = ruler;
    update();
}

int CRecordTable::CellWidth() const
{
    // The division drops the remainder, so a strip right of the grid may stay unused: a width of
    // 500 gives 490 / 48 = 10 pixels a cell, a grid of 480 and 10 pixels left over.
    return std::max(0, (width() - kMargin) / kCells);
}

int CRecordTable::BandHeight() const
{
    return std::max(0, (height() - 40) / 3);
}

int CRecordTable::CellAt(int x) const
{
    // With 10-pixel cells, x = 125 gives 11.5 and so cell 11, which is 5:30 to 6:00. The right
    // edge of the grid gives kCells, one past the last cell.
    return static_cast<int>(std::trunc(double(x - kMargin) / CellWidth()));
}

bool CRecordTable::IsCovered(int x) const
{
    if (CellWidth() == 0 || x < kMargin || x > kMargin + GridWidth())
        return false;
    const int cell = CellAt(x);
    // Each slot is tested alone, so a cell that is only partly filled, or filled by two slots
    // together, counts as not covered. A slot of 10:00 to 10:20 leaves its cell uncovered, and a
    // press there paints.
    return std::any_of(m_periods.begin(), m_periods.end(), [&](const Record_Period_t& slot) {
        return (slot.Type & m_nRecordType) != 0 && slot.BeginSeconds() <= cell * kCellSeconds &&
               slot.EndSeconds() >= (cell + 1) * kCellSeconds;
    });
}

void CRecordTable::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || CellWidth() == 0)
        return;
    const int x = event->position().toPoint().x();
    // Set before ApplyRange, because a refusal in there clears it again to end the stroke. The
    // mode is also fixed here for the whole stroke, whatever cells it crosses later.
    m_bPressed = true;
    m_bDrawMode = !IsCovered(x);
    m_nPressX = x;
    ApplyRange(x);
}

void CRecordTable::mouseMoveEvent(QMouseEvent* event)
{
    if (CellWidth() == 0)
        return;
    const int x = event->position().toPoint().x();
    if (m_bPressed) {
        // Small movements of the hand are ignored until the pointer is a full cell width from the
        // press. Each call works on the day as the last one left it, so moving back doesn't undo
        // cells already changed.
        if (std::abs(m_nPressX - x) >= CellWidth())
            ApplyRange(x);
        return;
    }
    ShowScheduleCursor(this, IsCovered(x));
}

void CRecordTable::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || CellWidth() == 0)
        return;
    const int x = event->position().toPoint().x();
    // A refused operation has already ended the stroke.
    if (m_bPressed && std::abs(m_nPressX - x) >= CellWidth())
        ApplyRange(x);
    m_bPressed = false;
}

void CRecordTable::ApplyRange(int x)
{
    if (CellWidth() == 0)
        return;
    const int gridEnd = kMargin + GridWidth();
    if (x < kMargin) {
        x = kMargin;
        if (m_nPressX == kMargin)
            return;
    }
    if (x > gridEnd) {
        x = gridEnd;
        if (m_nPressX == gridEnd)
            return;
    }
    // A press in the margin right of the grid counts as its right edge, so no range runs past
    // midnight.
    int first = m_nPressX < kMargin ? 0 : std::min(CellAt(m_nPressX), kCells);
    int last = CellAt(x);
    // A press alone has both ends in one cell and is widened to that cell. Otherwise the later
    // boundary is excluded: from cell 20 to cell 23 the range is 36000 to 41400 seconds, 10:00 to
    // 11:30. At the right edge there is no cell to widen to, so nothing happens.
    if (first == last && last != kCells)
        ++last;
    if (first == last)
        return;
    if (first > last)
        std::swap(first, last);

    const int beginSec = first * kCellSeconds;
    const int endSec = last * kCellSeconds;
    if (RefusesRange(beginSec, endSec)) {
        Refuse();
        return;
    }
    const Record_Period_t range = Record_Period_t::FromSeconds(beginSec, endSec, m_nRecordType);
    // All changes go to a copy, so a result that doesn't fit leaves the day as it was.
    std::array<Record_Period_t, kRecordPeriodsPerDay> day = m_periods;
    bool fits = true;
    if (m_bDrawMode) {
        // Painting over a slot with more types splits its other types off; with no free slot
        // for them they would be lost.
        fits = MergeRecordPeriod(day.data(), range);
        NormalizeRecordPeriods(day.data());
    } else {
        fits = ErasePeriod(day.data(), range);
    }
    if (!fits) {
        Refuse();
        return;
    }
    m_periods = day;
    update();
}

bool CRecordTable::RefusesRange(int beginSec, int endSec) const
{
    const int used = int(
        std::count_if(m_periods.begin(), m_periods.end(), [](const Record_Period_t& slot) { return !slot.IsFree(); }));
    const int freeSlots = kRecordPeriodsPerDay - used;
    const bool full = freeSlots == 0;
    for (const Record_Period_t& slot : m_periods) {
        if ((slot.Type & m_nRecordType) == 0)
            continue;
        const int begin = slot.BeginSeconds();
        const int end = slot.EndSeconds();
        const bool otherTypes = (slot.Type & ~m_nRecordType) != 0;
        if (m_bDrawMode) {
            // A range with an end inside a slot of the same type, or on its border, can join that
            // slot, so it passes even on a full day.
            if ((begin <= endSec && endSec <= end) || (begin <= beginSec && beginSec <= end))
                return false;
            continue;
        }
        const bool splits = begin < beginSec && end > endSec;
        // Cutting 10:00 to 11:00 out of 9:00 to 12:00 leaves two pieces, and a full day has no
        // slot for the second.
        if (full && splits)
            return true;
        if (freeSlots <= 2 && splits && otherTypes)
            return true;
        // Even a cut without a split needs a slot more here, because the other types keep the
        // whole period in a slot of their own.
        if (full && otherTypes && EraseClass(begin, end, beginSec, endSec) != 0)
            return true;
    }
    // Painting on a full day needs a slot of the type it touches.
    return m_bDrawMode && full;
}

void CRecordTable::Refuse()
{
    // Cleared before the message appears, so that moves and the release that follow don't apply
    // the refused range again.
    m_bPressed = false;
    ShowInformation(TranslateKey("RecordPlan.The Period amount shall not be more than 6!"));
}

bool CRecordTable::ErasePeriod(Record_Period_t* periods, const Record_Period_t& range) const
{
    const int g = m_nRecordType;
    const int pb = range.BeginSeconds();
    const int pe = range.EndSeconds();
    // Worked on a copy that may grow past the day's slots, which are written back only when
    // the result fits. Used slots first, so that new ones never land on a used one.
    std::vector<Record_Period_t> work;
    std::copy_if(periods, periods + kRecordPeriodsPerDay, std::back_inserter(work),
                 [](const Record_Period_t& s) { return !s.IsFree(); });
    int used = int(work.size());
    // Pads the used slots with free ones up to a full day. From here on, entries below `used` are
    // taken and those from it on are free, and put() keeps this up.
    work.resize(kRecordPeriodsPerDay);
    const auto put = [&](const Record_Period_t& period) {
        if (used < int(work.size()))
            work[used] = period;
        else
            work.push_back(period);
        ++used;
    };

    // The bound grows as put() adds slots, and the new ones are visited too. They pass through
    // unchanged: the split-off types don't contain the erased type, and a right-hand remainder
    // starts where the range ends, so its class is 0.
    for (int j = 0; j < used;) {
        if ((work[j].Type & g) == 0) {
            ++j;
            continue;
        }
        const int sb = work[j].BeginSeconds();
        const int se = work[j].EndSeconds();
        const int erase = EraseClass(sb, se, pb, pe);
        if (erase == 0) {
            ++j;
            continue;
        }
        const int others = work[j].Type & ~g;
        // Erasing Regular (4) from 10:00 to 11:00 in a 9:00 to 12:00 slot of type 6 gives three
        // slots: 9:00 to 12:00 with type 2, and 9:00 to 10:00 and 11:00 to 12:00 with type 4.
        if (others != 0) {
            // The other types keep the whole period.
            put(Record_Period_t::FromSeconds(sb, se, others));
            work[j].Type = g;
        }
        switch (erase) {
        case 1:
            put(Record_Period_t::FromSeconds(pe, se, work[j].Type));
            work[j] = Record_Period_t::FromSeconds(sb, pb, work[j].Type);
            ++j;
            break;
        case 2:
            // The next slot moves into place j, so j must not advance. A free slot is added at the
            // end when needed, since the final copy reads a full day of entries.
            work.erase(work.begin() + j);
            if (int(work.size()) < kRecordPeriodsPerDay)
                work.push_back(Record_Period_t());
            --used;
            break;
        case 3:
            work[j] = Record_Period_t::FromSeconds(pe, se, work[j].Type);
            ++j;
            break;
        default:
            work[j] = Record_Period_t::FromSeconds(sb, pb, work[j].Type);
            ++j;
            break;
        }
    }
    // Tested only after the loop, because the count may pass the limit for a while and fall again
    // when a later slot is removed.
    if (used > kRecordPeriodsPerDay)
        return false;
    std::copy(work.begin(), work.begin() + kRecordPeriodsPerDay, periods);
    return true;
}

void CRecordTable::paintEvent(QPaintEvent*)
{
    const int h = BandHeight();
    QPainter painter(this);
    painter.setFont(QFont(QStringLiteral("微软雅黑")));
    if (m_bRuler && CellWidth() > 0)
        PaintRuler(painter);
    painter.drawPixmap(QRect(0, kBandTop, kMargin, h), m_greenPixmap);
    painter.drawPixmap(QRect(0, kBandTop + h, kMargin, h), m_yellowPixmap);
    painter.drawPixmap(QRect(0, kBandTop + 2 * h, kMargin, h), m_redPixmap);
    // A row too narrow for cells shows only its legend.
    if (CellWidth() == 0)
        return;
    // The grid is drawn after the periods, so its lines stay visible on top of the coloured bars.
    PaintPeriods(painter, h);
    PaintGrid(painter, h);
}

void CRecordTable::PaintRuler(QPainter& painter) const
{
    const int cw = CellWidth();
    painter.setPen(DarkSkin() ? Qt::white : Qt::black);
    // Two cells make an hour, so only even cells get a number, i / 2. Below, hour ticks start at
    // 20 and half-hour ticks at 25, and both end at the top of the bands.
    for (int i = 0; i <= kCells; i += 2) {
        const int x = kMargin + i * cw;
        painter.drawText(QRect(x - 10, 0, 20, 20), Qt::AlignCenter, QString::number(i / 2));
    }
    painter.setPen(Qt::black);
    for (int i = 0; i <= kCells; ++i) {
        const int x = kMargin + i * cw;
        painter.drawLine(x, i % 2 == 0 ? 20 : 25, x, kBandTop);
    }
}

void CRecordTable::PaintPeriods(QPainter& painter, int h) const
{
    const qint64 grid = GridWidth();
    for (const Record_Period_t& slot : m_periods) {
        const int b = slot.BeginSeconds();
        const int e = slot.EndSeconds();
        if (b >= e || slot.IsFree())
            continue;
        // Scaled by seconds and not by cells, so periods set to the minute show at their true
        // place. The 64-bit grid width keeps the product from overflowing.
        const int x = int(b * grid / kSecondsPerRecordDay) + kMargin;
        int w = int((e - b) * grid / kSecondsPerRecordDay);
        // On a 480-pixel grid a pixel stands for about 180 seconds: a slot of 90 seconds still
        // gets one pixel, while one of 30 seconds isn't drawn.
        if (w == 0) {
            // Too short to show; the slot itself stays as it is.
            if (e - b < 60)
                continue;
            w = 1;
        }
        // Three separate tests, because a slot may carry several types and is then drawn in each
        // of their bands.
        if (slot.Type & kRecordRegular)
            painter.drawPixmap(QRect(x, kBandTop, w, h), m_greenPixmap);
        if (slot.Type & kRecordMD)
            painter.drawPixmap(QRect(x, kBandTop + h, w, h), m_yellowPixmap);
        if (slot.Type & kRecordAlarm)
            painter.drawPixmap(QRect(x, kBandTop + 2 * h, w, h), m_redPixmap);
    }
}

void CRecordTable::PaintGrid(QPainter& painter, int h) const
{
    const int cw = CellWidth();
    painter.setPen(DarkSkin() ? QColor(157, 156, 155) : QColor(57, 56, 55));
    for (int k = 0; k <= 3; ++k)
        painter.drawLine(0, kBandTop + k * h, kMargin + GridWidth(), kBandTop + k * h);
    for (int l = 0; l <= 24; ++l)
        painter.drawLine(kMargin + l * 2 * cw, kBandTop, kMargin + l * 2 * cw, kBandTop + 3 * h);
}

void CRecordTable::resizeEvent(QResizeEvent*)
{
    update();
}
