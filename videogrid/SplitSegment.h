#pragma once

// A run along one line of the edge lattice: along a row line (r1 = r2) or along a column line
// (c1 = c2), from the first end to the second, in lattice coordinates.
struct SplitSegment
{
    bool alongRow = true;
    int r1 = 0;
    int c1 = 0;
    int r2 = 0;
    int c2 = 0;

    bool operator==(const SplitSegment& other) const
    {
        return alongRow == other.alongRow && r1 == other.r1 && c1 == other.c1 && r2 == other.r2 && c2 == other.c2;
    }
};
