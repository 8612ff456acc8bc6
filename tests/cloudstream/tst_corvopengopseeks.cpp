// Seeks in recordings with open GOPs, whose key pictures after the first are no IDR pictures:
// H.264 I pictures with a recovery point (with leading B pictures that reference the GOP before,
// and without B pictures) and H.265 CRA pictures with their RASL pictures, at x264's and x265's
// own settings; over HLS in transport stream segments (made by copying, so that the key
// pictures after the first carry no parameter sets, and with the parameter sets put before
// every key picture, as an encoder writing straight into them does), in fragmented MP4 segments, and from nginx's vod over RTMP. After a seek
// the player shows the key picture at or before the target and every picture after it as
// ffmpeg decodes them, nothing else, tells no damage, and the MP4 recorded across the seek holds
// pictures that all decode.
#include "CStreamMdl.h"
#include "FaultyHttpServer.h"
#include "FfmpegProgram.h"
#include "HevcFlv.h"
#include "NginxRtmpServer.h"
#include "PlayerOutput.h"
#include "PullEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const uint8_t kNoKey[16] = {};
constexpr int kSeconds = 8;
constexpr int kPictures = kSeconds * 25;

enum Shape { kH264LeadingPictures, kH264RecoveryPoints, kH265Cra, kShapes };
enum Transport { kHlsCopied, kHlsEncoded, kHlsFmp4, kRtmp };

const char* const kShapeNames[kShapes] = {"h264leading", "h264recovery", "h265cra"};
// Key pictures every 2 s, no scene cuts; otherwise the encoders' own settings (x264's medium
// preset keeps three reference pictures, so FFmpeg takes no I picture for a start of decoding
// without its recovery point).
const char* const kShapeVideo[kShapes] = {
    "-c:v libx264 -bf 3 -x264-params open-gop=1:keyint=50:min-keyint=50:scenecut=0",
    "-c:v libx264 -bf 0 -x264-params open-gop=1:keyint=50:min-keyint=50:scenecut=0",
    "-c:v libx265 -x265-params keyint=50:min-keyint=50:scenecut=0:log-level=error",
};

// A recording as ffmpeg decodes it.
using Recording = FfmpegProgram::DecodedVideo;

class Recordings : public ::testing::Environment
{
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/corvopengop-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_root = pattern;
        s_nginx = new NginxRtmpServer;
        ASSERT_TRUE(s_nginx->Start()) << s_nginx->ErrorText();
        s_http = new FaultyHttpServer(s_root);
        const std::string pictures = "-f lavfi -i testsrc2=size=320x240:rate=25:duration=" + std::to_string(kSeconds);
        const std::string sound = " -f lavfi -i sine=frequency=1000:sample_rate=8000:duration=" +
                                  std::to_string(kSeconds) + " -c:a aac -ac 1 ";
        for (int shape = 0; shape < kShapes; ++shape) {
            const std::string name = kShapeNames[shape];
            const std::string source = s_root + "/" + name + ".mp4";
            const std::string video = std::string(kShapeVideo[shape]) + " -pix_fmt yuv420p";
            ASSERT_EQ(FfmpegProgram::Make("-y " + pictures + sound + video + " " + FfmpegProgram::Quoted(source)), "");
            s_recordings[shape] = FfmpegProgram::DecodeVideo(source);
            ASSERT_EQ(s_recordings[shape].md5.size(), static_cast<size_t>(kPictures)) << name;
            ASSERT_EQ(s_recordings[shape].keyTimes_s.size(), static_cast<size_t>(kSeconds / 2)) << name;
            const std::string copy = "-y -i " + FfmpegProgram::Quoted(source) + " -c copy ";
            ASSERT_TRUE(MakeHls(copy, name + "-copied", ".ts", ""));
            // The same pictures with their parameter sets before every key picture, as an encoder
            // writing straight into transport stream segments puts them (FFmpeg's H.265 conversion
            // does so by itself); a second encode need not give the same pictures.
            const std::string inBand = shape == kH265Cra ? "hevc_mp4toannexb" : "h264_mp4toannexb,dump_extra=freq=keyframe";
            ASSERT_TRUE(MakeHls(copy + "-bsf:v " + inBand + " ", name + "-encoded", ".ts", ""));
            ASSERT_TRUE(MakeHls(copy, name + "-fmp4", ".m4s", "-hls_segment_type fmp4 -hls_fmp4_init_filename init.mp4 "));
            const std::string flv = s_nginx->VodFolder() + "/" + name + ".flv";
            if (shape == kH265Cra)
                ASSERT_TRUE(WriteHevcFlv(source, flv));
            else
                ASSERT_EQ(FfmpegProgram::Make(copy + "-f flv " + FfmpegProgram::Quoted(flv)), "");
            // Each transport holds the same pictures (ffmpeg reads no H.265 in FLV).
            if (shape != kH265Cra)
                ASSERT_EQ(FfmpegProgram::PictureMd5(flv), s_recordings[shape].md5) << name;
            ASSERT_EQ(FfmpegProgram::PictureMd5(s_root + "/" + name + "-fmp4/index.m3u8"), s_recordings[shape].md5);
            ASSERT_EQ(FfmpegProgram::PictureMd5(s_root + "/" + name + "-encoded/index.m3u8"), s_recordings[shape].md5);
        }
    }
    void TearDown() override
    {
        delete s_http;
        delete s_nginx;
        std::system(("rm -rf '" + s_root + "'").c_str());
    }

    // ffmpeg's HLS of arguments in 2 s segments, into root/folder/index.m3u8.
    static bool MakeHls(const std::string& arguments, const std::string& folder, const std::string& extension,
                        const std::string& options)
    {
        const std::string dir = s_root + "/" + folder;
        mkdir(dir.c_str(), 0755);
        return FfmpegProgram::Make(arguments + " -f hls -hls_time 2 -hls_playlist_type vod " + options +
                                   "-hls_segment_filename " + FfmpegProgram::Quoted(dir + "/s%d" + extension) + " " +
                                   FfmpegProgram::Quoted(dir + "/index.m3u8")) == "";
    }

    static std::string s_root;
    static NginxRtmpServer* s_nginx;
    static FaultyHttpServer* s_http;
    static Recording s_recordings[kShapes];
};

std::string Recordings::s_root;
NginxRtmpServer* Recordings::s_nginx = nullptr;
FaultyHttpServer* Recordings::s_http = nullptr;
Recording Recordings::s_recordings[kShapes];
const ::testing::Environment* const g_recordings = ::testing::AddGlobalTestEnvironment(new Recordings);

struct SeekCase
{
    const char* name;
    Shape shape;
    Transport transport;
    int seekAt_ms; // once a picture this late was shown
    int target_ms;
};

void PrintTo(const SeekCase& c, std::ostream* out)
{
    *out << c.name;
}

class OpenGopSeek : public ::testing::TestWithParam<SeekCase>
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Recordings::s_http, nullptr);
        events.RelayPlayerEvents();
    }
    void TearDown() override
    {
        // A failed case keeps its file to be looked at.
        if (HasFailure())
            std::printf("the MP4 file is kept: %s\n", m_mp4.c_str());
        else
            std::remove(m_mp4.c_str());
    }

    int Open(const SeekCase& c)
    {
        const std::string name = kShapeNames[c.shape];
        switch (c.transport) {
        case kRtmp:
            return registry.open(Recordings::s_nginx->Url("vod", name + ".flv").c_str(), false, kNoKey, kNoKey, 0, 0);
        case kHlsCopied:
            return registry.OpenHLS(Recordings::s_http->Url(name + "-copied/index.m3u8").c_str(), -1, 0);
        case kHlsEncoded:
            return registry.OpenHLS(Recordings::s_http->Url(name + "-encoded/index.m3u8").c_str(), -1, 0);
        case kHlsFmp4:
            return registry.OpenHLS(Recordings::s_http->Url(name + "-fmp4/index.m3u8").c_str(), -1, 0);
        }
        return -1;
    }

    CStreamMdl registry;
    PullEvents events{registry};
    PlayerOutput output;
    std::string m_mp4;
};

// The pictures from the key picture shown at or before target_ms to the last.
std::vector<std::string> FromKeyPicture(const Recording& recording, int target_ms)
{
    const double start_s = recording.times_s.front();
    double key_s = recording.keyTimes_s.front();
    for (double time_s : recording.keyTimes_s)
        if ((time_s - start_s) * 1000 <= target_ms + 0.5)
            key_s = std::max(key_s, time_s);
    const auto key = std::find(recording.times_s.begin(), recording.times_s.end(), key_s);
    return std::vector<std::string>(recording.md5.begin() + (key - recording.times_s.begin()), recording.md5.end());
}

// What ffmpeg says decoding a recording, less what it says of a seek back in H.264. The file goes
// on from an I picture that is no IDR picture (H.264 has no other way to begin a new position),
// and the pictures after it unmark reference pictures of the GOP before it in decode order, which
// the file does not hold: FFmpeg says so and decodes every picture right. (Ahead, their frame
// numbers pass the gap, for which FFmpeg makes stand-ins that it then unmarks.)
std::string Complaints(const std::string& messages, bool h264Backward)
{
    std::istringstream lines(messages);
    std::string line;
    std::string left;
    while (std::getline(lines, line))
        if (!line.empty() && !(h264Backward && line.find("mmco: unref short failure") != std::string::npos))
            left += line + "\n";
    return left;
}

// After the seek: at most one picture of the position left, then the key picture at or before
// the target and every picture after it, as ffmpeg decodes them, and the end; no damage told.
// The MP4 recorded across it: every picture decodes, each one of the source's, in display
// order but for the one step back of a backward seek, and the recording says it succeeded.
TEST_P(OpenGopSeek, ShowsTheKeyPictureAtOrBeforeTheTargetAndEveryPictureAfter)
{
    const SeekCase& c = GetParam();
    const Recording& recording = Recordings::s_recordings[c.shape];
    ASSERT_EQ(recording.md5.size(), static_cast<size_t>(kPictures));
    const int port = Open(c);
    ASSERT_GT(port, 0);
    m_mp4 = "/tmp/corvopengop-" + std::to_string(getpid()) + "-" + c.name + ".mp4";
    ASSERT_TRUE(registry.StartConvMp4(port, m_mp4.c_str()));
    ASSERT_TRUE(output.WaitForPictureBetween(c.seekAt_ms, kSeconds * 1000));
    const size_t shownAtSeek = output.Pictures().size();
    registry.seek(port, c.target_ms);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_SEEK_DONE));
    const bool ended = events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE);
    const bool recorded = registry.StopConvMp4(port);
    registry.close(port);
    ASSERT_TRUE(ended) << "the end never came";

    const std::vector<std::string> expected = FromKeyPicture(recording, c.target_ms);
    const std::vector<std::string> shown = output.PictureMd5();
    ASSERT_GE(shown.size(), shownAtSeek + expected.size()) << "shown after the seek: " << shown.size() - shownAtSeek;
    EXPECT_EQ(std::vector<std::string>(shown.end() - static_cast<long>(expected.size()), shown.end()), expected);
    EXPECT_LE(shown.size() - shownAtSeek - expected.size(), 1u);
    EXPECT_EQ(events.Count(port, CORV_EVENT_SEEK_DONE), 1);
    EXPECT_EQ(events.Count(port, CORV_EVENT_PLAY_COMPLETE), 1);
    EXPECT_EQ(events.Count(port, CORV_EVENT_DECODE_ERRORS), 0);
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);

    EXPECT_TRUE(recorded);
    EXPECT_EQ(Complaints(FfmpegProgram::DecodeMessages(m_mp4), c.shape != kH265Cra && c.target_ms < c.seekAt_ms), "");
    const std::vector<std::string> file = FfmpegProgram::PictureMd5(m_mp4);
    EXPECT_EQ(FfmpegProgram::PacketCount(m_mp4, "v:0"), static_cast<int>(file.size()));
    int stepsBack = 0;
    long previous = -1;
    for (size_t i = 0; i < file.size(); ++i) {
        const auto found = std::find(recording.md5.begin(), recording.md5.end(), file[i]);
        ASSERT_NE(found, recording.md5.end()) << "picture " << i << " of " << file.size()
                                              << " in the file is none of the source's; the one before it is "
                                              << previous << " of the source";
        if (found - recording.md5.begin() <= previous)
            ++stepsBack;
        previous = found - recording.md5.begin();
    }
    EXPECT_EQ(stepsBack, c.target_ms < c.seekAt_ms ? 1 : 0);
    EXPECT_EQ(previous, kPictures - 1);
}

constexpr int kForward = 1000;

INSTANTIATE_TEST_SUITE_P(
    Recordings, OpenGopSeek,
    ::testing::Values(SeekCase{"h264LeadingHlsCopied", kH264LeadingPictures, kHlsCopied, kForward, 5000},
                      SeekCase{"h264LeadingHlsEncoded", kH264LeadingPictures, kHlsEncoded, kForward, 5000},
                      SeekCase{"h264LeadingHlsFmp4", kH264LeadingPictures, kHlsFmp4, kForward, 5000},
                      SeekCase{"h264LeadingRtmp", kH264LeadingPictures, kRtmp, kForward, 5000},
                      SeekCase{"h264LeadingHlsBackward", kH264LeadingPictures, kHlsCopied, 5500, 3000},
                      SeekCase{"h264LeadingRtmpBackward", kH264LeadingPictures, kRtmp, 5500, 2500},
                      SeekCase{"h264RecoveryHlsCopied", kH264RecoveryPoints, kHlsCopied, kForward, 5000},
                      SeekCase{"h264RecoveryHlsEncoded", kH264RecoveryPoints, kHlsEncoded, kForward, 5000},
                      SeekCase{"h264RecoveryHlsFmp4", kH264RecoveryPoints, kHlsFmp4, kForward, 5000},
                      SeekCase{"h264RecoveryRtmp", kH264RecoveryPoints, kRtmp, kForward, 5000},
                      SeekCase{"h265CraHlsCopied", kH265Cra, kHlsCopied, kForward, 5000},
                      SeekCase{"h265CraHlsFmp4", kH265Cra, kHlsFmp4, kForward, 5000},
                      SeekCase{"h265CraRtmp", kH265Cra, kRtmp, kForward, 5000},
                      SeekCase{"h265CraRtmpBackward", kH265Cra, kRtmp, 5500, 2500}),
    [](const ::testing::TestParamInfo<SeekCase>& info) { return std::string(info.param.name); });

} // namespace
