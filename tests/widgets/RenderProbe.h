#pragma once

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QWidget>

// What a widget paints by itself, on a transparent image (no window background).
inline QImage RenderAlone(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

inline int OpaquePixels(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return count;
}

inline int CountPaintedPixels(QWidget* widget)
{
    const QImage image = RenderAlone(widget);
    return OpaquePixels(image, image.rect());
}

// Counts the events of one type that reach the objects it is installed on.
class EventCounter : public QObject
{
public:
    explicit EventCounter(QEvent::Type type)
        : m_type(type)
    {
    }
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == m_type ? 1 : 0;
        return false;
    }

private:
    QEvent::Type m_type;
};
