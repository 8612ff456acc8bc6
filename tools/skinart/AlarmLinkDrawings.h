#pragma once

#include "SkinPainter.h"

// The alarm-linkage page's pictures.
namespace AlarmLinkDrawing {

// A sliding switch in a 36 x 18 box: the knob left on the track when off, right when on.
void Switch(QPainter& p, const QColor& track, const QColor& knob, bool on);
// A round tick in an 18 x 18 box: the mark of a kind whose linkage is on.
void Tick(QPainter& p, const QColor& disc, const QColor& tick);

} // namespace AlarmLinkDrawing
