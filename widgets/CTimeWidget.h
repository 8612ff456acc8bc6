#pragma once

#include "Time_Section_t.h"

#include <QPixmap>
#include <QWidget>

// One day of a week schedule as a bar of 96 quarter-hour cells. A stroke that starts on a free
// cell paints periods, one that starts on a painted cell erases them; the bar edits the 6 slots
// of the bound day in place and never owns them.
class CTimeWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CTimeWidget(QWidget* parent);
    ~CTimeWidget() override;

    // Binds 6 slots inside the caller's week (null unbinds); the caller keeps them alive.
    void SetSections(Time_Section_t* day);
    Time_Section_t* Sections() const { return m_sections; }
    // Joins touching and overlapping periods of the bound day in place, used slots first.
    void MergeSections();

    void SetShowScale(bool show);

    static constexpr int kCells = 96;
    static constexpr int kCellSeconds = 900;

    int CellWidth() const;
    int BarSpan() const { return kCells * CellWidth(); }
    int Margin() const { return m_margin; }
    int BarHeight() const { return m_barHeight; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int CellAt(int x) const;
    bool HitTest(int x) const;
    void ApplyStroke(int x);
    bool RefusesSeventhPeriod(int beginSec, int endSec) const;
    int BarTop() const;
    void PaintScale(QPainter& painter, int top) const;
    void PaintPeriods(QPainter& painter, int top) const;
    void PaintFrame(QPainter& painter, int top) const;
    // Mouse input needs a bound day and cells at least one pixel wide.
    bool AcceptsStrokes() const { return m_sections && CellWidth() > 0; }

    Time_Section_t* m_sections = nullptr;
    int m_barHeight = 30;
    bool m_showScale = false;
    QPixmap m_fillPixmap;
    bool m_pressed = false;
    bool m_drawMode = true;
    int m_startX = 0;
    int m_margin = 10;
};
