/*
 * Builds ffmpeg and ffprobe command lines, runs them through one shell helper, and turns the text
 * they print into numbers, strings and small structs. Most questions about a single stream share
 * the Probe command, whose output is split into lines and cut at the comma. Nothing is kept
 * between calls, so a combined answer such as DecodeVideo's reads the same file several times.
 * Output and error messages come back as one text, so the commands hold the programs at level
 * "error" to keep chatter out of the data.
 */
#include "FfmpegProgram.h"

#include "ChildProcess.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

// Far longer than any file a test makes or judges takes on a loaded machine.
constexpr int kRunWait_ms = 120000;

// Empty lines are dropped, so callers may look at line[0] without checking the length.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line))
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// strtod stops at the first character it cannot use: "12.5\n" gives 12.5, while an empty text or
// ffprobe's "N/A" gives 0.
double Number(const std::string& text)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end == text.c_str() ? 0 : value;
}

// ffprobe printing the entries of one stream, a line for each section, values alone, comma apart.
std::string Probe(const std::string& path, const std::string& streamSpecifier, const std::string& entries)
{
    return "ffprobe -v error -select_streams " + streamSpecifier + " -show_entries " + entries + " -of csv=p=0 " +
           FfmpegProgram::Quoted(path);
}

} // namespace

namespace FfmpegProgram {

std::string Run(const std::string& command, int* status)
{
    return RunCommand(command, kRunWait_ms, status);
}

std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

std::string Make(const std::string& arguments)
{
    return Run("ffmpeg -nostdin -v error " + arguments);
}

std::string DecodeMessages(const std::string& path)
{
    return Run("ffmpeg -nostdin -v error -i " + Quoted(path) + " -f null -");
}

std::vector<std::string> PictureMd5(const std::string& path)
{
    // Every picture as decoded, none dropped or repeated for a frame rate, nor scaled to the size
    // of the first.
    std::vector<std::string> md5s;
    // A framemd5 line ends in the digest, as in "0, 0, 0, 1, 4608, 9af3": the cut after the last
    // comma leaves " 9af3", and the erase drops the space.
    for (const std::string& line : Lines(Run("ffmpeg -nostdin -v error -i " + Quoted(path) +
                                             " -map 0:v:0 -fps_mode passthrough -autoscale 0 -f framemd5 -")))
        if (line[0] != '#' && line[0] != '[') // not a comment, nor a message of the decoder's
            md5s.push_back(line.substr(line.rfind(',') + 1).erase(0, 1));
    return md5s;
}

double Duration_s(const std::string& path)
{
    return Number(Run("ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 " + Quoted(path)));
}

double StreamDuration_s(const std::string& path, const std::string& streamSpecifier)
{
    return Number(Run(Probe(path, streamSpecifier, "stream=duration")));
}

double StreamStart_s(const std::string& path, const std::string& streamSpecifier)
{
    return Number(Run(Probe(path, streamSpecifier, "stream=start_time")));
}

double StreamEnd_s(const std::string& path, const std::string& streamSpecifier)
{
    // Containers without stream durations (FLV) have them on every packet.
    double end_s = 0;
    // With B-frames the packet stored last need not end last, so the largest end is kept. A line
    // "1.960000,0.040000" ends at 2.0.
    for (const std::string& line : Lines(Run(Probe(path, streamSpecifier, "packet=pts_time,duration_time")))) {
        const size_t comma = line.find(',');
        if (comma != std::string::npos)
            end_s = std::max(end_s, Number(line.substr(0, comma)) + Number(line.substr(comma + 1)));
    }
    return end_s;
}

int PacketCount(const std::string& path, const std::string& streamSpecifier)
{
    // -count_packets makes ffprobe read the stream through, so the count does not rest on what a
    // header claims.
    return static_cast<int>(Number(Run("ffprobe -v error -count_packets -select_streams " + streamSpecifier +
                                       " -show_entries stream=nb_read_packets -of csv=p=0 " + Quoted(path))));
}

std::vector<Packet> Packets(const std::string& path, const std::string& streamSpecifier)
{
    std::vector<Packet> packets;
    for (const std::string& line : Lines(Run(Probe(path, streamSpecifier, "packet=pts_time,flags")))) {
        // The flags begin with K on a key packet: "0.040000,K__" becomes {0.04, true}.
        const size_t comma = line.find(',');
        if (comma != std::string::npos)
            packets.push_back({Number(line.substr(0, comma)), line.compare(comma + 1, 1, "K") == 0});
    }
    return packets;
}

DecodedVideo DecodeVideo(const std::string& path)
{
    DecodedVideo video;
    video.md5 = PictureMd5(path);
    // Packets come in decode order but the digests in presentation order, so the times are sorted
    // to pair with them: 0, 0.12, 0.04, 0.08 becomes 0, 0.04, 0.08, 0.12.
    for (const Packet& packet : Packets(path, "v:0")) {
        video.times_s.push_back(packet.time_s);
        if (packet.key)
            video.keyTimes_s.push_back(packet.time_s);
    }
    std::sort(video.times_s.begin(), video.times_s.end());
    return video;
}

std::vector<double> PictureTimes_s(const std::string& path)
{
    std::vector<double> times;
    for (const std::string& line : Lines(Run(Probe(path, "v:0", "frame=pts_time"))))
        times.push_back(Number(line));
    return times;
}

long SoundBytes(const std::string& path)
{
    return std::atol(Run("ffmpeg -nostdin -v error -i " + Quoted(path) + " -map 0:a -f s16le - | wc -c").c_str());
}

long SoundBytesFromFirstPicture(const std::string& path)
{
    long bytes = SoundBytes(path);
    const std::vector<Packet> sounds = Packets(path, "a:0");
    const std::vector<Packet> pictures = Packets(path, "v:0");
    if (sounds.empty() || pictures.empty())
        return bytes;
    // Told to the millisecond, as the player's stamps are.
    const auto ms = [](double time_s) { return std::llround(time_s * 1000); };
    // Rounding first means a sound packet at 0.0201 s is not ahead of a picture at 0.0204 s: both
    // are 20 ms.
    const long ahead = std::count_if(sounds.begin(), sounds.end(), [&](const Packet& sound) {
        return ms(sound.time_s) < ms(pictures.front().time_s);
    });
    // Each packet is taken to hold an equal share of the bytes: of 409600 bytes in 100 packets,
    // one packet ahead takes off 4096 and leaves 405504.
    return bytes - bytes / static_cast<long>(sounds.size()) * ahead;
}

std::vector<std::string> Codecs(const std::string& path)
{
    return Lines(Run("ffprobe -v error -show_entries stream=codec_name -of default=nw=1:nk=1 " + Quoted(path)));
}

} // namespace FfmpegProgram
