#pragma once

#include <QRect>
#include <QSize>

// Where the alarm pop-up and the e-map viewer go when both are up: side by side inside the
// screen's free area, the video on the left and the map on the right, each at its own size when
// the two fit across, else sharing the width in proportion to their sizes but neither narrower
// than its own minimum (the other gives way), so that neither is pushed over the other; never
// taller than the area. When the two minimums do not fit across, they keep their sizes and only
// the map moves as far right as the area allows.
struct AlarmWindowPlacement
{
    QRect video;
    QRect map;

    static AlarmWindowPlacement SideBySide(const QRect& area, QSize video, QSize map, int videoMinWidth_px,
                                           int mapMinWidth_px);
};
