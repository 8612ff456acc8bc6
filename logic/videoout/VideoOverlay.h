#pragma once

#include <QPoint>

class QImage;
class QPainter;

// Called with a painter on the picture just converted (window pixels) and the user value.
using VideoDrawCallback = void (*)(QPainter* painter, long user);

// What is drawn over every picture: the owner's drawing callback, then the rectangle outline.
struct VideoOverlay
{
    bool bDraw = false;
    QPoint start;
    QPoint end;
    VideoDrawCallback callback = nullptr;
    long user = 0;

    bool IsEmpty() const { return !callback && !bDraw; }
    void Paint(QImage& picture) const;
    // Onto any device the painter draws on, in its pixels.
    void Paint(QPainter& painter) const;
};
