#pragma once

#include "SkinPainter.h"

#include <QSize>

// The tour and task page's pictures.
namespace TourTaskDrawing {

// The size of a task tile's layout picture.
constexpr QSize kLayoutSize(184, 92);

// A task's window layout in the kLayoutSize box: 1, 4, 9, 16, 25, 36 or 64 equal cells, or 6
// and 8 as one large cell with small ones around it.
void Layout(QPainter& p, const SkinColours& c, int windows);
// The add-task tile in a 190 x 122 box, lit while hovered.
void AddTile(QPainter& p, const SkinColours& c, bool lit);
// A plus and a dustbin in 16 x 16 boxes.
void Plus(QPainter& p, const QColor& colour);
void Bin(QPainter& p, const QColor& colour);
// A pencil in a 21 x 17 box.
void Pencil(QPainter& p, const QColor& colour);
// An arrow up or down in an 18 x 18 box.
void Arrow(QPainter& p, const QColor& colour, bool up);

} // namespace TourTaskDrawing
