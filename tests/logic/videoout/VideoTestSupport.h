#pragma once

// Helpers of the video output tests: colour-bar checks on converted pictures, a widget that
// collects the images an image renderer hands out, and a thread that plays the decoder.

#include "ColourBars.h"

#include <QImage>
#include <QList>
#include <QTest>
#include <QWidget>

#include <functional>
#include <thread>
#include <vector>

namespace VideoTest {

constexpr int kColourTolerance = 16;

inline ColourBars::Rgb PixelAt(const QImage& image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y);
    return {qRed(pixel), qGreen(pixel), qBlue(pixel)};
}

// The bar colours at the centre of every bar, a quarter and three quarters down, of an image
// that shows the whole colour-bar picture stretched over it.
inline bool ShowsColourBars(const QImage& image)
{
    if (image.isNull())
        return false;
    for (int bar = 0; bar < ColourBars::kBarCount; ++bar) {
        const int x = (2 * bar + 1) * image.width() / (2 * ColourBars::kBarCount);
        for (const int y : {image.height() / 4, image.height() * 3 / 4}) {
            const ColourBars::Rgb expected =
                ColourBars::BarColour(ColourBars::BarAt(x, y, image.width(), image.height()));
            if (!ColourBars::Near(PixelAt(image, x, y), expected, kColourTolerance))
                return false;
        }
    }
    return true;
}

inline bool IsColour(const QImage& image, int x, int y, const ColourBars::Rgb& colour)
{
    return !image.isNull() && ColourBars::Near(PixelAt(image, x, y), colour, kColourTolerance);
}

// The colour-bar picture in a buffer of exactly its size, so a read past its end is caught by
// the address checker.
inline std::vector<uchar> ColourBarPicture(int width, int height)
{
    const QByteArray bars = ColourBars::MakeI420(width, height);
    return std::vector<uchar>(bars.begin(), bars.end());
}

// Shows a top-level window of the given size and waits until it can be painted.
inline bool ShowWindow(QWidget& window, const QSize& size)
{
    window.resize(size);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// Runs a call on a thread of its own and waits for it, as a decoding thread would make it.
inline void OnOtherThread(const std::function<void()>& call)
{
    std::thread thread(call);
    thread.join();
}

// A window of the e-map kind: collects every image the image renderer hands out.
class ImageSink : public QWidget
{
    Q_OBJECT
public:
    QList<QImage> images;

public slots:
    void slot_ImageChange(QImage image) { images.append(image); }
};

} // namespace VideoTest
