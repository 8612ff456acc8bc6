#pragma once

#include "SplitSegment.h"
#include "Split_Info_t.h"

#include <QWidget>

#include <functional>

// The drawing area of the custom split editor: shows a split's lattice on its grid of rows and
// columns, adds a line where a click hits a grid line that has none, and removes a clicked line
// together with the lines its removal leaves dangling. Hovering previews either edit.
class CSplitWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CSplitWidget(QWidget* parent = nullptr);

    void SetGrid(Split_Grid_t grid);
    const Split_Grid_t& Grid() const { return m_grid; }
    // what 0 sets the number of rows, 1 the number of columns (1 to 8).
    void SetGridSize(int what, int n);

signals:
    void sig_update();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    using UnitAction = std::function<void(Split_Grid_t&, const SplitSegment&)>;

    // Pixel size of one grid column and one grid row (at least 1).
    int ColumnWidth() const;
    int RowHeight() const;
    // Finds the grid lines within reach of the point; false when none, or only an outer corner.
    bool HitTest(const QPoint& point);
    // Sets the current segment from the hit lines; true when it lies on an existing line.
    bool FindSegment();
    void NormaliseSegment();
    // Stretches the current segment to the nearest existing lines on both sides.
    void ExtendSegment();
    void AddSegment();
    void RemoveSegment(const SplitSegment& segment, const SplitSegment* origin);
    // Draws in red, on the scratch lattice, every unit that RemoveSegment would take away.
    void PaintRemoval(QPainter& painter, const SplitSegment& segment, const SplitSegment* origin);
    // Visits `segment` with `unit` and then, in order, the units its removal leaves dangling;
    // a step back to `origin` is skipped, and so is anything on the outer frame.
    void CascadeRemoval(Split_Grid_t& grid, const SplitSegment& segment, const SplitSegment* origin,
                        const UnitAction& unit);
    bool IsRemovable(const SplitSegment& segment) const;
    QPoint LatticeToPixel(int r, int c) const;

    Split_Grid_t m_grid;
    QPoint m_mousePos;
    Split_Grid_t m_scratch;
    SplitSegment m_segment;
    int m_hitRow = 0;
    int m_hitCol = 0;
};
