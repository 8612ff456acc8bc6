#pragma once

#include <QString>

// What libavformat and libavcodec make of a media file: its video stream decoded to the end.
struct MediaFileProbe
{
    bool opened = false;
    int packets = 0;
    int pictures = 0;
    int width = 0;
    int height = 0;
    bool first_is_key = false;

    static MediaFileProbe Decode(const QString& path);
};
