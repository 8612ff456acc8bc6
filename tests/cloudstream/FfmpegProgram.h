#pragma once

#include <string>
#include <vector>

// The ffmpeg and ffprobe programs judging a video file the SDK wrote, as a viewer would read it,
// and making the streams a camera or a server would send.
namespace FfmpegProgram {

// Standard output and error of a shell command; its exit status where asked (-1 when it was
// killed for running past two minutes, which the text then says).
std::string Run(const std::string& command, int* status = nullptr);
// A path quoted for the shell.
std::string Quoted(const std::string& path);

// Runs ffmpeg with the arguments (quoted as a shell needs them): what it printed, empty when it
// ran cleanly at level "error".
std::string Make(const std::string& arguments);

// What ffmpeg prints at level "error" while decoding the whole file: empty for a sound file.
std::string DecodeMessages(const std::string& path);
// md5 of every picture ffmpeg decodes from the file's video, in presentation order (what it says
// meanwhile is DecodeMessages').
std::vector<std::string> PictureMd5(const std::string& path);
// The file's duration as ffprobe reads it (0 when it cannot), and one stream's.
double Duration_s(const std::string& path);
double StreamDuration_s(const std::string& path, const std::string& streamSpecifier);
// Where one stream starts on the file's timeline, and where its last packet ends.
double StreamStart_s(const std::string& path, const std::string& streamSpecifier);
double StreamEnd_s(const std::string& path, const std::string& streamSpecifier);
// The packets one stream of the file stores.
int PacketCount(const std::string& path, const std::string& streamSpecifier);
// One stream's packets in decode order: when each is shown, and whether it is a key packet.
struct Packet
{
    double time_s = 0;
    bool key = false;
};
std::vector<Packet> Packets(const std::string& path, const std::string& streamSpecifier);
// The file's first video stream as ffmpeg decodes it.
struct DecodedVideo
{
    std::vector<std::string> md5;   // its pictures, in presentation order (see PictureMd5)
    std::vector<double> times_s;    // when each packet is shown, in that order
    std::vector<double> keyTimes_s; // when each key packet is shown, in decode order
};
DecodedVideo DecodeVideo(const std::string& path);
// When each picture of the file's first video stream is shown, as its decoder gives them out.
std::vector<double> PictureTimes_s(const std::string& path);
// The 16-bit PCM ffmpeg decodes from the file's sound, less the frames that start before its
// first picture, to the millisecond: a player starts at the picture (an encoder's priming lies a
// frame ahead of it).
long SoundBytesFromFirstPicture(const std::string& path);
// All the 16-bit PCM ffmpeg decodes from the file's sound.
long SoundBytes(const std::string& path);
// The codec names of the file's streams, in order.
std::vector<std::string> Codecs(const std::string& path);

} // namespace FfmpegProgram
