/*
 * Paints one frame of the test picture as a pure function of its arguments, so equal arguments
 * give equal pictures. Draw works back to front: bars over the whole area, then the moving box,
 * then the panel with its text. Sizes derive from the picture's width and height, which lets one
 * routine serve both streams.
 */
#include "TestPattern.h"

#include <algorithm>
#include <cstdio>

namespace {

// 75% colour bars: white, yellow, cyan, green, magenta, red, blue, black (BT.601 limited range).
const YuvColour kBars[] = {
    {180, 128, 128}, {162, 44, 142}, {131, 156, 44}, {112, 72, 58},
    {84, 184, 198},  {65, 100, 212}, {35, 212, 114}, {16, 128, 128},
};
constexpr YuvColour kPanel{32, 128, 128};
constexpr YuvColour kText{235, 128, 128};
constexpr YuvColour kBox{235, 128, 128};

} // namespace

std::string TestPattern::DeviceLine(int device_id)
{
    char line[32] = {};
    std::snprintf(line, sizeof(line), "DEV %02d", device_id);
    return line;
}

std::string TestPattern::ChannelLine(int channel)
{
    // Channels count from 0 here, so channel 0 reads "CH 01".
    char line[32] = {};
    std::snprintf(line, sizeof(line), "CH %02d", channel + 1);
    return line;
}

std::string TestPattern::StreamLine(int stream)
{
    return stream == 0 ? "MAIN" : "SUB";
}

void TestPattern::Draw(Yuv420Picture* picture, int device_id, int channel, int stream, int frame_index, int frame_count)
{
    const int width = picture->Width();
    const int height = picture->Height();
    const int bar_count = static_cast<int>(sizeof(kBars) / sizeof(kBars[0]));
    for (int bar = 0; bar < bar_count; ++bar) {
        // Both edges come from the bar number, so rounding leaves no gap: at width 100 the edges
        // are 0, 12, 25, 37 and so on up to exactly 100.
        const int left = bar * width / bar_count;
        const int right = (bar + 1) * width / bar_count;
        picture->FillRect(left, 0, right - left, height, kBars[bar]);
    }

    // There and back once per loop.
    const int box = std::max(8, height / 8);
    const int travel = width - box;
    const int half = std::max(1, frame_count / 2);
    // frame_count must not be 0. With 50 frames and a travel of 580, step 25 is at 580, step 49 at
    // 23 and step 50 wraps to 0.
    const int step = frame_index % frame_count;
    const int offset = step <= half ? travel * step / half : travel * (frame_count - step) / half;
    picture->FillRect(offset, height - box - height / 16, box, box, kBox);

    const std::string lines[] = {DeviceLine(device_id), ChannelLine(channel), StreamLine(stream)};
    const int widest = Yuv420Picture::TextWidth(1, "DEV 00");
    // The text takes about half the width: at 640, "DEV 00" is 36 wide at scale 1, so the scale is
    // 320 / 36 = 8.
    const int scale = std::max(1, width / 2 / widest);
    const int line_height = Yuv420Picture::TextHeight(scale) + scale * 3;
    const int panel_width = Yuv420Picture::TextWidth(scale, "DEV 00") + scale * 4;
    const int panel_height = line_height * 3 + scale * 2;
    const int panel_x = (width - panel_width) / 2;
    const int panel_y = std::max(0, (height - box - panel_height) / 2 - height / 16);
    picture->FillRect(panel_x, panel_y, panel_width, panel_height, kPanel);
    for (int line = 0; line < 3; ++line)
        picture->DrawText(panel_x + scale * 3, panel_y + scale * 3 + line * line_height, scale, lines[line], kText);
}
