#pragma once

#include "SkinPainter.h"

// Drawings of the e-map: the label icons (drawn on the labels' dark box in both skins), the
// map view's panel keys and the thumbnail's show/hide key. Each in a 16 x 16 box unless said.
namespace EmapDrawing {

// A hot point: a folded floor plan with a marker. Outlined in the skin's stroke colour where it
// stands on the skin's own background (the tree's map rows) rather than on a dark label.
void FloorPlan(QPainter& p, const SkinColours& c, bool outlined = false);
// A plain cross in a light colour, the labels' remove button.
void WhiteCross(QPainter& p);
// A filled arrow head pointing at `degrees` (0 up, 90 right).
void PanelArrow(QPainter& p, const QColor& colour, qreal degrees);
// A magnifier with "+" (larger) or "-".
void ZoomKey(QPainter& p, const QColor& colour, bool larger);
// The thumbnail's key in a 15 x 15 box: a small frame with an arrow out (collapsed) or in.
void ThumbnailKey(QPainter& p, const SkinColours& c, bool expanded);

} // namespace EmapDrawing
