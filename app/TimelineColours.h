#pragma once

// The playback timeline colours recorded periods by their kind, 0 to 5.
struct TimelineColour
{
    int red;
    int green;
    int blue;
};

constexpr TimelineColour kTimelineColours[6] = {
    {255, 241, 0}, {0, 0, 255}, {231, 129, 39}, {0, 255, 0}, {255, 0, 0}, {145, 65, 255},
};
