#pragma once

#include "SkinPainter.h"

// Pictures of the calendar pop-up, the date-time field and the load gauge.
namespace SkinDrawing {
// A chevron pointing left or right in a 20 x 20 box.
void SideChevron(QPainter& p, const QColor& colour, bool left);
// A calendar sheet with two rings and a marked day in a 16 x 16 box.
void CalendarSheet(QPainter& p, const SkinColours& c);
// The gauge's pop-up panel filling a box of the given size: a dark rounded card in both skins,
// since the gauge's labels are light.
void GaugePanel(QPainter& p, const SkinColours& c, QSize size);
} // namespace SkinDrawing
