#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

// Pictures that tests write into skin folders, as PNG file contents.
inline QByteArray PngBytes(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

inline QByteArray SolidPng(const QColor& colour, QSize size = QSize(16, 16))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return PngBytes(image);
}
