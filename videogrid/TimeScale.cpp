#include "TimeScale.h"

namespace {

struct Level
{
    double zoomBelow;
    int intervals;
    int longEvery;
    int labelEvery;
};

// The last level serves every zoom past the one before it.
const Level LEVELS[] = {
    {1.7, 48, 4, 4},   // 30 minutes a tick
    {3.4, 120, 5, 5},  // 12 minutes
    {5.3, 144, 3, 3},  // 10 minutes
    {8, 288, 3, 3},    // 5 minutes
    {16, 1440, 5, 10}, // 1 minute, labels every 10
    {192, 1440, 5, 5}, // 1 minute, labels every 5
    {0, 2880, 2, 2},   // 30 seconds
};
constexpr int LEVEL_COUNT = sizeof(LEVELS) / sizeof(LEVELS[0]);
// The level of one-minute ticks labelled every five minutes draws shorter ticks.
constexpr int SHORT_TICK_LEVEL = 5;

QString Minutes(int minutes)
{
    return QStringLiteral(":%1").arg(minutes, 2, 10, QLatin1Char('0'));
}

} // namespace

TimeScale TimeScale::ForZoom(double zoom)
{
    int level = 0;
    while (level < LEVEL_COUNT - 1 && !(zoom < LEVELS[level].zoomBelow))
        ++level;
    TimeScale scale;
    scale.level = level;
    scale.intervals = LEVELS[level].intervals;
    scale.longEvery = LEVELS[level].longEvery;
    scale.labelEvery = LEVELS[level].labelEvery;
    if (level == SHORT_TICK_LEVEL) {
        scale.longTickPixels = 4;
        scale.shortTickPixels = 1;
    }
    return scale;
}

QString TimeScale::Label(int i) const
{
    switch (level) {
    case 0:
        return QString::number(i / 2) + Minutes(0);
    case 1:
        return QString::number(i / 5) + Minutes(0);
    case 2:
        return QString::number(i / 6) + Minutes(i % 6 ? 30 : 0);
    case 3:
        return QString::number(i / 12) + Minutes(i % 12 / 3 * 15);
    case 4:
    case 5:
        return QString::number(i / 60) + Minutes(i % 60);
    default:
        return QString::number(i / 120) + Minutes(i / 2 % 60);
    }
}
