#pragma once

#include "Record_Period_t.h"

#include <QPixmap>
#include <QWidget>

#include <array>

// One day of the record plan as 48 half-hour cells in three bands, Regular on top, MD in the
// middle, Alarm below, with a legend of the band pictures in the left margin. A left-button
// stroke that starts on a cell covered by the current type erases that type from the range,
// any other stroke paints it. The row owns its day's kRecordPeriodsPerDay slots; the week editor
// reads and writes them and repaints with update(). GUI thread only.
class CRecordTable : public QWidget
{
    Q_OBJECT
public:
    explicit CRecordTable(QWidget* parent);
    ~CRecordTable() override;

    Record_Period_t* Periods() { return m_periods.data(); }
    const Record_Period_t* Periods() const { return m_periods.data(); }
    // 4 Regular, 2 MD or 1 Alarm: the type that strokes paint and erase.
    void SetRecordType(int type) { m_nRecordType = type; }
    int RecordType() const { return m_nRecordType; }
    // The hour numbers 0 to 24 above the bands, for the top row of a week.
    void SetRuler(bool ruler);
    bool HasRuler() const { return m_bRuler; }

    // Whether the cell under x lies wholly inside a period of the current type.
    bool IsCovered(int x) const;
    // Paints or erases the cells between the last press and x.
    void ApplyRange(int x);
    // Cuts `range` out of the periods of the current type; their other types keep their whole
    // period in a slot of their own. Returns false, day unchanged, when the result would need
    // more than kRecordPeriodsPerDay slots.
    bool ErasePeriod(Record_Period_t* periods, const Record_Period_t& range) const;

    static constexpr int kCells = 48;
    static constexpr int kCellSeconds = 1800;
    static constexpr int kMargin = 10;
    static constexpr int kBandTop = 30;

    // (width - margin) / 48; 0 on a row too narrow for cells, which then takes no strokes.
    int CellWidth() const;
    int GridWidth() const { return kCells * CellWidth(); }
    // (height - 40) / 3.
    int BandHeight() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int CellAt(int x) const;
    bool RefusesRange(int beginSec, int endSec) const;
    void Refuse();
    void PaintRuler(QPainter& painter) const;
    void PaintPeriods(QPainter& painter, int bandHeight) const;
    void PaintGrid(QPainter& painter, int bandHeight) const;

    std::array<Record_Period_t, kRecordPeriodsPerDay> m_periods{};
    int m_nRecordType = kRecordRegular;
    bool m_bRuler = false;
    QPixmap m_greenPixmap;
    QPixmap m_yellowPixmap;
    QPixmap m_redPixmap;
    bool m_bPressed = false;
    bool m_bDrawMode = true;
    int m_nPressX = 0;
};
