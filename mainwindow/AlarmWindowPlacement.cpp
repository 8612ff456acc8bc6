/*
 * Works out both rectangles by integer arithmetic alone, taking the case of minimums that do not
 * fit first and centring the pair otherwise.
 */
#include "AlarmWindowPlacement.h"

#include <QtGlobal>

AlarmWindowPlacement AlarmWindowPlacement::SideBySide(const QRect& area, QSize video, QSize map, int videoMinWidth_px,
                                                      int mapMinWidth_px)
{
    AlarmWindowPlacement placement;
    if (videoMinWidth_px + mapMinWidth_px > area.width()) {
        const int top = area.top();
        placement.video = QRect(area.topLeft(), video.boundedTo(area.size()));
        // QRect::right() is left plus width minus 1, hence the + 1; a map wider than the area
        // starts at its left edge.
        placement.map = QRect(QPoint(qMax(area.left(), area.right() + 1 - map.width()), top), map.boundedTo(area.size()));
        return placement;
    }
    int videoWidth = video.width();
    int mapWidth = map.width();
    const int wanted = videoWidth + mapWidth;
    if (wanted > area.width() && wanted > 0) {
        // The product is taken in 64 bits so it cannot overflow. With width 1000, wishes 900 and
        // 600 and a map minimum of 450, the share of 600 is then cut to 550.
        videoWidth = int(qint64(area.width()) * videoWidth / wanted);
        videoWidth = qMax(videoMinWidth_px, qMin(videoWidth, area.width() - mapMinWidth_px));
        mapWidth = area.width() - videoWidth;
    }
    const int videoHeight = qMin(video.height(), area.height());
    const int mapHeight = qMin(map.height(), area.height());
    const int left = area.left() + (area.width() - videoWidth - mapWidth) / 2;
    const int top = area.top() + (area.height() - qMax(videoHeight, mapHeight)) / 2;
    placement.video = QRect(left, top, videoWidth, videoHeight);
    placement.map = QRect(left + videoWidth, top, mapWidth, mapHeight);
    return placement;
}
