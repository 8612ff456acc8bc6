#include "WindowShape.h"

#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QWidget>

#include <cmath>

namespace {

// The rectangle without the pixels of each corner that the rounded outline does not cover whole:
// a pixel the outline's soft edge covers only in part would be blended with black.
QRegion RoundedRegion(QSize size, int radius_px)
{
    const int width = size.width();
    const int height = size.height();
    QRegion region(0, 0, width, height);
    const int rows = qMin(radius_px, qMin(width, height) / 2);
    for (int row = 0; row < rows; ++row) {
        const double dy = radius_px - row;
        const double dx = std::sqrt(qMax(0.0, double(radius_px) * radius_px - dy * dy));
        const int inset = qMin(width / 2, int(std::ceil(radius_px - dx)));
        if (inset <= 0)
            continue;
        for (const int y : {row, height - 1 - row}) {
            region -= QRect(0, y, inset, 1);
            region -= QRect(width - inset, y, inset, 1);
        }
    }
    return region;
}

// The pixels the picture covers whole, row by row.
QRegion OpaqueRegion(const QPixmap& picture)
{
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    QRegion region;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < image.width()) {
            while (x < image.width() && qAlpha(line[x]) < 255)
                ++x;
            const int start = x;
            while (x < image.width() && qAlpha(line[x]) == 255)
                ++x;
            if (x > start)
                region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

} // namespace

RoundedWindowMask::RoundedWindowMask(QWidget* window, int radius_px)
    : QObject(window)
    , m_window(window)
    , m_radius_px(radius_px)
{
    window->installEventFilter(this);
    Apply();
}

bool RoundedWindowMask::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        Apply();
    return QObject::eventFilter(watched, event);
}

void RoundedWindowMask::Apply()
{
    m_window->setMask(RoundedRegion(m_window->size(), m_radius_px));
}

void ShapeWindowToPicture(QWidget* window, const QPixmap& picture)
{
    if (picture.isNull() || !picture.hasAlpha()) {
        window->clearMask();
        return;
    }
    // Beyond the picture the window stays whole.
    const QRegion beyond = QRegion(window->rect()).subtracted(QRegion(picture.rect()));
    window->setMask(OpaqueRegion(picture) + beyond);
}
