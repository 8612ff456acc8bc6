#pragma once

#include "IFileSource.h"

#include <memory>
#include <string>

// A file to play: own stream files by their magic, everything else (.mp4, .avi, .h264, .h265) by
// libavformat. Null when it cannot be read.
std::unique_ptr<IFileSource> OpenFileSource(const std::string& path);
