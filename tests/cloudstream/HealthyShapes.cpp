/*
 * Holds the table of test streams and turns its entries into files by putting together command
 * lines for the ffmpeg program. WriteFlv generates a shape, and HlsSource names the file that
 * WriteHls can then copy into segments, so WriteFlv has to run first. LivePublisher sends an FLV
 * that already exists. The writers report through error, where an empty text means success.
 */
#include "HealthyShapes.h"

#include "FfmpegProgram.h"
#include "HevcFlv.h"

namespace HealthyShapes {

namespace {

// The pictures of a pause: those after its first picture and before the one that ends it, in
// each 4-second stretch.
std::string Pause(double from_s, double to_s)
{
    // The margins of 0.01 s keep the pictures at both edges: at 25 a second, a pause from 1.8 to
    // 2.4 drops those from 1.84 to 2.36 and leaves a gap of exactly 0.6 s. The backslashes stop
    // ffmpeg from reading the commas as the end of the filter.
    return "between(mod(t\\," + std::to_string(kSegment_s) + ")\\," + std::to_string(from_s + 0.01) + "\\," +
           std::to_string(to_s - 0.01) + ")";
}

// Of 100 pictures a second, those whose number's cube leaves a remainder of 12 or more by 307,
// and those of a quiet second in each 4-second stretch: gaps of 10 ms to 1.4 s, in no order.
const char* const kUnevenGaps = "gte(mod(n*n*n\\,307)\\,12)+between(mod(t\\,4)\\,2.2\\,3.15)";

std::vector<Shape> MakeShapes()
{
    const Shape pictures[] = {
        {"steady", "25", ""},
        {"pause06Inside", "25", Pause(1.8, 2.4)},
        {"pause06AtEnd", "25", Pause(3.4, 4.0)},
        {"pause2Inside", "25", Pause(1.0, 3.0)},
        {"pause2AtEnd", "25", Pause(2.0, 4.0)},
        {"oneFps", "1", ""},
        {"variableRate", "100", kUnevenGaps},
    };
    std::vector<Shape> shapes;
    for (bool sound : {true, false})
        for (Shape shape : pictures) {
            shape.sound = sound;
            shape.name += sound ? "Sound" : "Silent";
            // Compares the text, not the pointer, so only the uneven shape is timed here.
            shape.timed = shape.dropped == kUnevenGaps;
            shapes.push_back(shape);
        }
    // A picture every 5 s, with sound (a camera that sends a picture only now and then).
    Shape fifthFps{"fifthFpsSound", "1/5", ""};
    fifthFps.timed = true;
    shapes.push_back(fifthFps);
    Shape soundOnly;
    soundOnly.name = "soundOnly";
    soundOnly.pictures = false;
    soundOnly.timed = true;
    shapes.push_back(soundOnly);
    // The pictures at 4.00 and 16.00 s remain, both on the 4-second grid of the forced key
    // pictures.
    Shape pause12 = {"pause12Sound", "25", "between(t\\,4.01\\,15.99)"};
    pause12.duration_s = 20;
    shapes.push_back(pause12);
    Shape intraRefresh = {"intraRefreshSilent", "25", "", false};
    // An encoder given here replaces all of WriteFlv's x264 arguments, the forced key pictures
    // included, so it must name its codec and pixel format itself.
    intraRefresh.encoder =
        "-c:v libx264 -pix_fmt yuv420p -bf 0 -x264-params intra-refresh=1:keyint=50";
    shapes.push_back(intraRefresh);
    Shape hevcOpenGop = {"hevcOpenGopSilent", "25", "", false};
    hevcOpenGop.encoder =
        "-c:v libx265 -pix_fmt yuv420p -tag:v hvc1 -x265-params open-gop=1:bframes=4:keyint=50:log-level=error";
    // Has to agree with the encoder above: it sends WriteFlv through WriteHevcFlv, which refuses
    // video that is not H.265.
    hevcOpenGop.hevc = true;
    shapes.push_back(hevcOpenGop);
    return shapes;
}

} // namespace

const std::vector<Shape>& All()
{
    // Built at the first call and kept until the program ends, so references to its shapes stay
    // valid.
    static const std::vector<Shape> shapes = MakeShapes();
    return shapes;
}

bool WriteFlv(const Shape& shape, const std::string& path, std::string& error)
{
    const std::string duration = std::to_string(shape.duration_s);
    std::string arguments;
    // Both inputs come before the output's options, because ffmpeg applies options to the next
    // file it is given.
    if (shape.pictures)
        arguments += "-f lavfi -i testsrc2=size=160x120:rate=" + shape.rate;
    if (shape.sound)
        arguments += " -f lavfi -i sine=frequency=500:sample_rate=48000";
    arguments += " -t " + duration;
    // select keeps the pictures for which its expression is not zero, hence the not. With
    // passthrough ffmpeg does not fill the gaps with repeated pictures.
    if (!shape.dropped.empty())
        arguments += " -vf \"select='not(" + shape.dropped + ")'\" -fps_mode passthrough";
    // The long interval and scenecut=0 leave the key pictures to the forcing expression, where
    // n_forced counts those forced so far. With a picture every 5 s, those at 0, 5 and 10 s pass
    // the limits 0, 4 and 8, so each is a key picture.
    if (shape.pictures && shape.encoder.empty())
        arguments += " -c:v libx264 -preset ultrafast -x264-params scenecut=0 -pix_fmt yuv420p -g 1000"
                     " -force_key_frames 'expr:gte(t,n_forced*" +
                     std::to_string(kSegment_s) + ")'";
    else if (shape.pictures)
        arguments += " " + shape.encoder;
    if (shape.sound)
        arguments += " -c:a aac -b:a 64k";
    if (!shape.hevc) {
        error = FfmpegProgram::Make(arguments + " -f flv " + FfmpegProgram::Quoted(path));
        return error.empty();
    }
    // The MP4 stays beside the FLV, since WriteHls reads it later.
    const std::string mp4 = HlsSource(shape, path);
    error = FfmpegProgram::Make(arguments + " -f mp4 " + FfmpegProgram::Quoted(mp4));
    if (error.empty() && !WriteHevcFlv(mp4, path))
        error = "no FLV could be written from " + mp4;
    return error.empty();
}

std::string HlsSource(const Shape& shape, const std::string& flv)
{
    return shape.hevc ? flv + ".mp4" : flv;
}

bool WriteHls(const std::string& source, const std::string& folder, bool fmp4, std::string& error)
{
    std::string arguments = "-i " + FfmpegProgram::Quoted(source) + " -c copy -f hls -hls_time " +
                            std::to_string(kSegment_s) + " -hls_playlist_type vod";
    // Fragmented MP4 keeps decode times before the first picture's (B-frames), as the program
    // writes it encoding straight into segments.
    if (fmp4)
        arguments += " -avoid_negative_ts disabled -hls_segment_type fmp4 -hls_fmp4_init_filename init.mp4"
                     " -hls_segment_filename " +
                     FfmpegProgram::Quoted(folder + "/s%d.m4s");
    else
        arguments += " -hls_segment_filename " + FfmpegProgram::Quoted(folder + "/s%d.ts");
    error = FfmpegProgram::Make(arguments + " " + FfmpegProgram::Quoted(folder + "/index.m3u8"));
    return error.empty();
}

bool LivePublisher::Start(const std::string& flv, const std::string& url)
{
    // exec puts ffmpeg in the shell's place, so m_process waits for ffmpeg itself and sees its
    // exit status. -re sends at the file's own pace, and the interleave limit is in microseconds:
    // 50 ms.
    return m_process.Start({"/bin/sh", "-c",
                            "exec ffmpeg -nostdin -v error -re -i " + FfmpegProgram::Quoted(flv) +
                                " -c copy -max_interleave_delta 50000 -f flv " + FfmpegProgram::Quoted(url) +
                                " >/dev/null 2>&1"});
}

} // namespace HealthyShapes
