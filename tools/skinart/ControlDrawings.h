#pragma once

#include "SkinPainter.h"

// Drawings of the kit's controls: schedule bars, pager, table buttons, check boxes and the PTZ
// direction pad. Each draws into the box its comment gives, at the painter's origin.
namespace ControlDrawing {

enum class Look { Rest, Hover, Pressed, Disabled };

// The fill stretched over a schedule period: a vertical gradient in a 4 x 32 box.
void PeriodFill(QPainter& p, const QColor& colour);
// Cursors of the schedule bar in a 24 x 24 box, their working point at the centre.
void PencilCursor(QPainter& p);
void EraserCursor(QPainter& p);
// A pencil in an 18 x 18 box.
void Pencil(QPainter& p, const QColor& colour);
// The pencil on a small card in the skin's base colour, readable on selected rows too; in an
// 18 x 18 box.
void EditBadge(QPainter& p, const SkinColours& c, const QColor& pencil);
// A clock in an 18 x 18 box.
void Clock(QPainter& p, const QColor& colour);
// Pager arrows in a 12 x 12 box: -2 first, -1 previous, 1 next, 2 last.
void PagerArrow(QPainter& p, const QColor& colour, int direction);
// A check-box indicator in a 16 x 16 box: state 0 off, 1 partly, 2 on.
void CheckIndicator(QPainter& p, const SkinColours& c, int state, bool enabled);
// A radio button's indicator in a 16 x 16 box: an empty ring, or a filled disc with a dot.
void RadioIndicator(QPainter& p, const SkinColours& c, bool checked, bool enabled);
// The round direction pad in a 127 x 127 box: eight wedges around a centre disc.
void DirectionPad(QPainter& p, const SkinColours& c, Look look);
// The thumb of the 24-hour time line in a 13 x 15 box: a tag pointing up at the colour bar,
// its tip at the box's middle column.
void TimeLineThumb(QPainter& p, const QColor& body, const QColor& edge);
// Cursors of mouse PTZ over the video in a 24 x 24 box, their hot spot at the centre: an arrow
// turned by `degrees` (0 up, clockwise), or with no angle a ring around a dot (no movement).
void PtzArrowCursor(QPainter& p, qreal degrees);
void PtzCentreCursor(QPainter& p);
// The cursor of a window being dragged onto another in a 24 x 24 box: arrows to four sides.
void MoveCursor(QPainter& p);

} // namespace ControlDrawing
