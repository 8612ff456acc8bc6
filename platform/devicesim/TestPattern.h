#pragma once

#include "Yuv420Picture.h"

#include <string>

// The simulator's moving test picture: colour bars, a box that sweeps across and back once
// per loop (so the loop joins without a jump), and a panel naming the device, the channel
// (1-based, as devices label them) and the stream.
class TestPattern
{
public:
    static void Draw(Yuv420Picture* picture, int device_id, int channel, int stream, int frame_index, int frame_count);
    // The panel's text lines, shown top to bottom.
    static std::string DeviceLine(int device_id);
    static std::string ChannelLine(int channel);
    static std::string StreamLine(int stream);
};
