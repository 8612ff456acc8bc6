#include "FlashBeepClip.h"

#include "FfmpegProgram.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace FlashBeepClip {

namespace {

using FfmpegProgram::Quoted;
using FfmpegProgram::Run;

// A picture is a flash above this mean luma; sound is a beep above this peak level.
constexpr double kBrightLuma = 128;
constexpr double kLoud_dB = -20;
// Sound is measured in steps of this many samples (1 ms at 48 kHz).
constexpr int kSoundStep_samples = 48;

// The time in a period: t repeats every period.
std::string InPeriod()
{
    return "mod(t," + std::to_string(static_cast<int>(kPeriod_s)) + ")";
}

// 1 while the clip flashes and beeps, at the resolution of the source (pictures or samples).
// Pictures are matched a little early, to be safe from rounding of their times.
std::string During(double early_s)
{
    std::string expression;
    for (const double at_s : Flashes_s()) {
        char term[96];
        std::snprintf(term, sizeof term, "%sbetween(%s,%.4f,%.4f)", expression.empty() ? "" : "+", InPeriod().c_str(),
                      at_s - early_s, at_s + kPicture_s - early_s);
        expression += term;
    }
    return expression;
}

// ffmpeg's inputs and encoders of the clip; realTime: read at the pace of playing.
std::string Inputs(double duration_s, bool realTime)
{
    const std::string pace = realTime ? "-re " : "";
    const std::string duration = duration_s > 0 ? ":d=" + std::to_string(duration_s) : "";
    return pace + "-f lavfi -i \"color=c=black:s=160x120:r=25" + duration + ",drawbox=c=white:t=fill:enable='" +
           During(0.001) + "'\" " + pace + "-f lavfi -i \"aevalsrc='0.5*sin(2*PI*1000*t)*(" + During(0) +
           ")':s=48000:c=stereo" + duration +
           "\" -c:v libx264 -preset ultrafast -tune zerolatency -g 25 -pix_fmt yuv420p -c:a aac -b:a 96k ";
}

// The pts_time of each frame ffmpeg's metadata filter prints, with the value of key.
std::vector<std::pair<double, double>> Measured(const std::string& command, const std::string& key)
{
    std::vector<std::pair<double, double>> values;
    std::istringstream lines(Run(command));
    std::string line;
    double time_s = 0;
    while (std::getline(lines, line)) {
        const size_t at = line.find("pts_time:");
        if (at != std::string::npos) {
            time_s = std::strtod(line.c_str() + at + 9, nullptr);
            continue;
        }
        if (line.compare(0, key.size() + 1, key + "=") != 0)
            continue;
        const std::string value = line.substr(key.size() + 1);
        values.push_back({time_s, value == "-inf" ? -1000.0 : std::strtod(value.c_str(), nullptr)});
    }
    return values;
}

// The times where the values rise above limit.
std::vector<double> Rises(const std::vector<std::pair<double, double>>& values, double limit)
{
    std::vector<double> rises;
    bool above = false;
    for (const auto& [time_s, value] : values) {
        if (value > limit && !above)
            rises.push_back(time_s);
        above = value > limit;
    }
    return rises;
}

} // namespace

const std::vector<double>& Flashes_s()
{
    static const std::vector<double> flashes{0.52, 1.36, 2.88, 3.44, 5.20, 6.76};
    return flashes;
}

bool Write(const std::string& target, double duration_s, const std::string& muxer, std::string& error)
{
    int status = -1;
    error = Run("ffmpeg -nostdin -v error -y " + Inputs(duration_s, false) + muxer + " " + Quoted(target), &status);
    return status == 0;
}

std::vector<double> FlashesIn(const std::string& path)
{
    const std::string key = "lavfi.signalstats.YAVG";
    return Rises(Measured("ffmpeg -nostdin -v error -copyts -i " + Quoted(path) +
                              " -map 0:v:0 -vf signalstats,metadata=print:key=" + key + ":file=- -f null -",
                          key),
                 kBrightLuma);
}

std::vector<double> BeepsIn(const std::string& path)
{
    const std::string key = "lavfi.astats.Overall.Peak_level";
    return Rises(Measured("ffmpeg -nostdin -v error -copyts -i " + Quoted(path) +
                              " -map 0:a:0 -af asetnsamples=n=" + std::to_string(kSoundStep_samples) +
                              ",astats=metadata=1:reset=1,ametadata=print:key=" + key + ":file=- -f null -",
                          key),
                 kLoud_dB);
}

std::vector<double> NearestOffsets(const std::vector<double>& times, const std::vector<double>& others)
{
    std::vector<double> offsets;
    for (const double time : times) {
        double nearest = 1e9;
        for (const double other : others)
            if (std::fabs(other - time) < std::fabs(nearest))
                nearest = other - time;
        offsets.push_back(nearest);
    }
    return offsets;
}

bool LivePublisher::Start(const std::string& url)
{
    const std::string command =
        "exec ffmpeg -nostdin -v error " + Inputs(0, true) + "-f flv " + Quoted(url) + " >/dev/null 2>&1";
    return m_process.Start({"/bin/sh", "-c", command});
}

void LivePublisher::Stop()
{
    m_process.Stop();
}

} // namespace FlashBeepClip
