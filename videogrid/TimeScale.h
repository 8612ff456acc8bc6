#pragma once

#include <QString>

// The tick and label spacing of the 24-hour scale at one zoom (the scale's width over the
// visible width). Ticks are numbered 0 to intervals; tick i lies at i / intervals of the day.
struct TimeScale
{
    int intervals = 48;
    int longEvery = 4;
    int labelEvery = 4;
    int longTickPixels = 6;
    int shortTickPixels = 3;
    int level = 0; // 0 at the widest spacing, 6 at 30 seconds a tick

    static TimeScale ForZoom(double zoom);

    bool IsLong(int i) const { return i % longEvery == 0; }
    bool IsLabelled(int i) const { return i % labelEvery == 0; }
    int TickPixels(int i) const { return IsLong(i) ? longTickPixels : shortTickPixels; }
    // The time of day written under tick i, "h:mm" without a leading zero on the hour.
    QString Label(int i) const;
};
