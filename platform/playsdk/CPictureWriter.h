#pragma once

#include "CI420Picture.h"

#include <string>

// Writes a snapshot of a port's last picture: JPEG through libavcodec's MJPEG encoder, or a
// 24-bit BMP.
class CPictureWriter
{
public:
    static bool WriteJpeg(const CI420Picture& picture, const std::string& path);
    static bool WriteBmp(const CI420Picture& picture, const std::string& path);
};
