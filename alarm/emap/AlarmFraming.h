#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVector>

// How the map view frames an alarmed label: the zoom and the centre, worked out from the picture,
// the labels' places and the boxes they draw. Labels keep their size on screen at every zoom, so
// a map zoomed out far enough piles them onto each other. Pure functions; any thread.
namespace AlarmFraming {

// A label as the framing sees it: its place on the picture (scene pixels) and the box it draws
// around that place (view pixels, relative to the place).
struct Label
{
    QPointF place;
    QRectF box;
};

// What the view shows at one zoom: the picture and every label's box, in view pixels with the
// picture's top-left at (0, 0).
QRectF ContentAt(QSizeF picture, const QVector<Label>& labels, double scale);
// Whether two labels' boxes cover each other at that scale.
bool LabelsOverlapAt(const QVector<Label>& labels, double scale);

// The zoom value (1 to 50, scale zoomBase^(value - 50)) of the largest scale at which the picture
// and its labels fit the view with the alarmed label's box in its middle, raised while two labels
// would cover each other; never beyond the picture's own size (50).
int ZoomValue(QSizeF picture, const QVector<Label>& labels, const Label& alarmed, QSizeF view, double zoomBase);

// The scene point that puts the alarmed label's box in the middle of the view at that scale.
QPointF Centre(const Label& alarmed, double scale);

} // namespace AlarmFraming
