/*
 * Works out how far to zoom and where to centre the map for an alarmed label. The functions share
 * one box calculation, in which a label's place scales with the picture while its box keeps its
 * size. ZoomValue steps the zoom down until the content fits or 1 is reached, then up again while
 * boxes collide.
 */
#include "AlarmFraming.h"

#include <QtGlobal>

#include <cmath>

namespace AlarmFraming {

namespace {

constexpr int kOwnSize = 50;

QRectF BoxAt(const Label& label, double scale)
{
    return label.box.translated(label.place * scale);
}

} // namespace

QRectF ContentAt(QSizeF picture, const QVector<Label>& labels, double scale)
{
    QRectF content(QPointF(0, 0), picture * scale);
    for (const Label& label : labels)
        content |= BoxAt(label, scale);
    return content;
}

bool LabelsOverlapAt(const QVector<Label>& labels, double scale)
{
    for (int i = 0; i < labels.size(); ++i) {
        const QRectF box = BoxAt(labels.at(i), scale);
        for (int j = i + 1; j < labels.size(); ++j) {
            if (box.intersects(BoxAt(labels.at(j), scale)))
                return true;
        }
    }
    return false;
}

int ZoomValue(QSizeF picture, const QVector<Label>& labels, const Label& alarmed, QSizeF view, double zoomBase)
{
    const auto scaleOf = [zoomBase](int value) { return std::pow(zoomBase, value - kOwnSize); };
    const auto fits = [&](double scale) {
        const QRectF content = ContentAt(picture, labels, scale);
        const QPointF middle = BoxAt(alarmed, scale).center();
        // The box sits in the view's middle, so the farther side counts twice: content from 0 to
        // 800 with the middle at 600 needs a width of 1200.
        const double halfWidth = qMax(middle.x() - content.left(), content.right() - middle.x());
        const double halfHeight = qMax(middle.y() - content.top(), content.bottom() - middle.y());
        return 2 * halfWidth <= view.width() && 2 * halfHeight <= view.height();
    };
    int value = kOwnSize;
    while (value > 1 && !fits(scaleOf(value)))
        --value;
    // Separating labels wins over fitting, so this may climb back past the fit found above; 50
    // stops it even if boxes still overlap.
    while (value < kOwnSize && LabelsOverlapAt(labels, scaleOf(value)))
        ++value;
    return value;
}

QPointF Centre(const Label& alarmed, double scale)
{
    // The box is in view pixels, so it is divided by the scale: at 0.5 a box centre of (10, -20)
    // is (20, -40) in the scene.
    return scale > 0 ? alarmed.place + alarmed.box.center() / scale : alarmed.place;
}

} // namespace AlarmFraming
