#pragma once

#include <string>
#include <vector>

// The ffmpeg and ffprobe programs judging a video file the SDK wrote, as a viewer would read it.
namespace FfmpegProgram {

// What ffmpeg prints at level "error" while decoding the whole file: empty for a sound file.
std::string DecodeMessages(const std::string& path);
// md5 of every picture ffmpeg decodes from the file's video, in presentation order.
std::vector<std::string> PictureMd5(const std::string& path);
// The file's duration as ffprobe reads it (0 when it cannot), and one stream's.
double Duration_s(const std::string& path);
double StreamDuration_s(const std::string& path, const std::string& streamSpecifier);
// Where one stream starts on the file's timeline, and where its last packet ends.
double StreamStart_s(const std::string& path, const std::string& streamSpecifier);
double StreamEnd_s(const std::string& path, const std::string& streamSpecifier);
// The codec names of the file's streams, in order.
std::vector<std::string> Codecs(const std::string& path);

} // namespace FfmpegProgram
