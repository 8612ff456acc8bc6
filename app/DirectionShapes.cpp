/*
 * Computes the outline points of a direction pad and cuts four wedge polygons from them.
 * MakeDirectionPoints fills the array that the MakeArrow functions read, so it has to run first.
 * Neighbouring wedges share a corner point, which leaves no gap between them at the rim.
 */
#include "DirectionShapes.h"

#include <cmath>

namespace {

// The wedge through three of the points, given by their 0-based places.
void MakeArrow(int offset, QPolygon& shape, const QPoint points[8], int first, int second, int third)
{
    const QPoint shift(offset, offset);
    // The points are appended below, so a polygon that is used again must first lose its old ones.
    shape.clear();
    shape << shift << points[first] + shift << points[second] + shift << points[third] + shift;
}

} // namespace

void MakeDirectionPoints(int radius, QPoint points[8])
{
    const double r = radius;
    // For radius 30, b is 20 and h is sqrt(500) = 22.36, so the first point becomes (-20, -22).
    const double b = r / 1.5;
    const double h = std::sqrt(r * r - b * b);
    const int bi = static_cast<int>(b);
    const int hi = static_cast<int>(h);
    points[0] = QPoint(-bi, -hi);
    points[1] = QPoint(0, -radius);
    points[2] = QPoint(bi, -hi);
    points[3] = QPoint(radius, 0);
    points[4] = QPoint(bi, hi);
    points[5] = QPoint(0, radius);
    points[6] = QPoint(-bi, hi);
    points[7] = QPoint(-radius, 0);
}

void MakeArrowUp(int offset, QPolygon& shape, const QPoint points[8])
{
    MakeArrow(offset, shape, points, 0, 1, 2);
}

void MakeArrowRight(int offset, QPolygon& shape, const QPoint points[8])
{
    MakeArrow(offset, shape, points, 2, 3, 4);
}

void MakeArrowDown(int offset, QPolygon& shape, const QPoint points[8])
{
    MakeArrow(offset, shape, points, 4, 5, 6);
}

void MakeArrowLeft(int offset, QPolygon& shape, const QPoint points[8])
{
    MakeArrow(offset, shape, points, 6, 7, 0);
}
