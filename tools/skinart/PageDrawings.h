#pragma once

#include "SkinPainter.h"

// The pictures of the page kinds, for the white skin's picture tabs and the start page's tiles:
// line art in a 48 x 48 box at the painter's origin.
namespace PageDrawing {

enum class Page {
    Home,
    LiveView,
    Event,
    Playback,
    Map,
    Log,
    DeviceConfig,
    Users,
    Devices,
    TourTask,
    EventConfig,
    RecordPlan,
};

void Draw(QPainter& p, Page page, const SkinColours& c);
// The event page's bell as line work, scaled from its 48 x 48 box.
void Bell(QPainter& p, const QColor& colour, qreal scale);

} // namespace PageDrawing
