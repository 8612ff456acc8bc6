#pragma once

#include <QRect>
#include <QSize>

// Where the alarm pop-up and the e-map viewer go when both are up: side by side inside the
// screen's free area, the video on the left and the map on the right, each at its own size when
// the two fit across, else sharing the width in proportion to their sizes; never taller than the
// area. Below this width a window would be unusable, so on a narrower area they keep their sizes
// and only the map moves as far right as the area allows.
struct AlarmWindowPlacement
{
    static constexpr int kMinWidth_px = 480;

    QRect video;
    QRect map;

    static AlarmWindowPlacement SideBySide(const QRect& area, QSize video, QSize map);
};
