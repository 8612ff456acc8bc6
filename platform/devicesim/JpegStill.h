#pragma once

#include <QByteArray>

// A JPEG still of a channel's test pattern (its first loop picture), as a simulated device
// stores the pictures it takes. Empty when this libavcodec cannot encode JPEG.
class JpegStill
{
public:
    static QByteArray Encode(int device_id, int channel, int width, int height);
};
