// 24-hour time line figure: one paint of the colour bar when every second of the day has its own
// colour (86,400 runs), at zoom 1 in a view of 864 pixels and at the widest zoom.

#include "BenchTiming.h"
#include "CTimerLine.h"
#include "CTimerSlider.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSecondsPerDay = 86400;
constexpr int kViewWidth = 864;
constexpr int kBarHeight = 13;
constexpr int kRounds = 9;

// Neighbouring seconds never share a colour, so every second starts a run.
QList<QRgb> AlternatingColours()
{
    QList<QRgb> colours(kSecondsPerDay);
    for (int i = 0; i < kSecondsPerDay; ++i)
        colours[i] = i % 2 ? qRgb(0, 200, 0) : qRgb(200, 0, 0);
    return colours;
}

double PaintMilliseconds(CTimerLine& bar, int width)
{
    bar.resize(width, kBarHeight);
    QImage target(bar.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        const BenchClock::time_point start = BenchClock::now();
        bar.render(&target);
        times.push_back(MillisecondsSince(start));
    }
    return Median(times);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CTimerLine bar;
    bar.SetCount(kSecondsPerDay);
    if (!bar.SetColors(AlternatingColours()))
        return 1;
    std::printf("time line, 86400 colour runs, one paint at zoom 1 (%d px): %.2f ms (median of %d)\n", kViewWidth,
                PaintMilliseconds(bar, kViewWidth), kRounds);
    const int widest = kViewWidth * CTimerSlider::kMaxZoom;
    std::printf("time line, 86400 colour runs, one paint at zoom %d (%d px): %.2f ms (median of %d)\n",
                CTimerSlider::kMaxZoom, widest, PaintMilliseconds(bar, widest), kRounds);
    return 0;
}
