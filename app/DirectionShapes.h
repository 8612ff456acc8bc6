#pragma once

#include <QPoint>
#include <QPolygon>

// The eight points of a direction pad of radius r around (0, 0), clockwise from the upper left:
// (-b, -h), (0, -r), (b, -h), (r, 0), (b, h), (0, r), (-b, h), (-r, 0), with b = r / 1.5 and
// h = sqrt(r^2 - b^2), cut to integers only at the end.
void MakeDirectionPoints(int radius, QPoint points[8]);

// The wedge of one direction: the centre (offset, offset), then three of the points moved by the
// offset on both axes (points 1-3 up, 3-5 right, 5-7 down, 7, 8, 1 left, counted from 1).
void MakeArrowUp(int offset, QPolygon& shape, const QPoint points[8]);
void MakeArrowRight(int offset, QPolygon& shape, const QPoint points[8]);
void MakeArrowDown(int offset, QPolygon& shape, const QPoint points[8]);
void MakeArrowLeft(int offset, QPolygon& shape, const QPoint points[8]);
