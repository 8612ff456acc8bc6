#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// A floor plan as an operator would scan one in: an outer wall, a corridor across the middle and
// rooms of `roomWidth_px` above and below it, the title written in the corridor.
QImage FloorPlan(QSize size, int roomWidth_px, const QString& title);
