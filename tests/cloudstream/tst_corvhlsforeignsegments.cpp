// HLS segments whose bytes are not the media a segment is: a playlist naming a local video and
// another host, a playlist of 20,000 entries, or a container of another kind (FLV, plain MP4,
// AVI) in a transport stream's place, of a TS recording and of a fragmented MP4 one. Nothing of
// them is played, nothing they name is opened, each is told as a segment skipped (event 9), the
// recording plays on to its end, memory stays bounded and Close returns at once; the same
// recordings with their own middle segment play whole.
#include "CStreamMdl.h"
#include "FaultyHttpServer.h"
#include "FfmpegProgram.h"
#include "PullEvents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <sys/stat.h>

namespace {

constexpr int kPicturesPerSegment = 50;
constexpr int kAll = 3 * kPicturesPerSegment;
constexpr int kTwo = 2 * kPicturesPerSegment;
// What the peak of the process's memory may grow by while a recording of three small segments
// plays: far below what a playlist's entries fetched by a demuxer took (over 1 GB).
constexpr long kPeakGrowth_kB = 256 * 1024;

class PictureCount
{
public:
    static bool OnFrame(int, const Corv_Stream_FrameInfo* info, void* user)
    {
        auto* self = static_cast<PictureCount*>(user);
        std::lock_guard<std::mutex> guard(self->m_lock);
        self->m_pictures += info->isAudio ? 0 : 1;
        return true;
    }
    int Pictures() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_pictures;
    }

private:
    mutable std::mutex m_lock;
    int m_pictures = 0;
};

// A line of /proc/self/status in kB.
long StatusKb(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

struct Places
{
    std::string folder;     // the recordings and the foreign files
    std::string otherHost;  // a URL on another server of loopback, which no one may ask
};

struct ForeignCase
{
    const char* name;
    bool fmp4;                                            // of the fragmented MP4 recording
    std::function<std::string(const Places&)> middle;     // the middle segment's bytes
    int pictures;
    int skipped; // event 9
};

void PrintTo(const ForeignCase& c, std::ostream* out)
{
    *out << c.name;
}

class HlsForeignSegment : public ::testing::TestWithParam<ForeignCase>
{
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/corvhlsforeign-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_folder = new std::string(pattern);
        const std::string source = "-f lavfi -i testsrc2=size=160x120:rate=25 -c:v libx264 -preset ultrafast "
                                   "-g 50 -pix_fmt yuv420p ";
        const std::string hls = "-t 6 -f hls -hls_time 2 -hls_playlist_type vod ";
        mkdir((*s_folder + "/ts").c_str(), 0755);
        mkdir((*s_folder + "/fmp4").c_str(), 0755);
        ASSERT_EQ(FfmpegProgram::Make(source + hls + "-hls_segment_filename " +
                                      FfmpegProgram::Quoted(*s_folder + "/ts/s%d.ts") + " " +
                                      FfmpegProgram::Quoted(*s_folder + "/ts/index.m3u8")),
                  "");
        ASSERT_EQ(FfmpegProgram::Make(source + hls +
                                      "-hls_segment_type fmp4 -hls_fmp4_init_filename init.mp4 -hls_segment_filename " +
                                      FfmpegProgram::Quoted(*s_folder + "/fmp4/s%d.m4s") + " " +
                                      FfmpegProgram::Quoted(*s_folder + "/fmp4/index.m3u8")),
                  "");
        // The customer's own video, and containers of other kinds.
        ASSERT_EQ(FfmpegProgram::Make(source + "-t 10 -f mpegts " + FfmpegProgram::Quoted(*s_folder + "/local.ts")), "");
        for (const char* kind : {"flv", "mp4", "avi"})
            ASSERT_EQ(FfmpegProgram::Make(source + "-t 2 " + FfmpegProgram::Quoted(*s_folder + "/other." + kind)), "");
    }
    static void TearDownTestSuite()
    {
        std::system(("rm -rf '" + *s_folder + "'").c_str());
        delete s_folder;
    }

    static std::string* s_folder;
};

std::string* HlsForeignSegment::s_folder = nullptr;

// Each segment's play is told: the recording ends (event 6) after the middle one was skipped or
// played, and the other host had no connection.
TEST_P(HlsForeignSegment, IsNeitherPlayedNorFollowedButTold)
{
    const ForeignCase& c = GetParam();
    FaultyHttpServer other(*s_folder);
    const Places places{*s_folder, other.Url("s0.ts")};
    const std::string recording = c.fmp4 ? "fmp4" : "ts";
    const std::string extension = c.fmp4 ? ".m4s" : ".ts";
    const std::string middle = std::string(c.name) + extension;
    std::ofstream(*s_folder + "/" + recording + "/" + middle, std::ios::binary) << c.middle(places);
    const std::string playlist = std::string(c.name) + ".m3u8";
    std::ofstream(*s_folder + "/" + recording + "/" + playlist, std::ios::binary)
        << "#EXTM3U\n#EXT-X-VERSION:7\n#EXT-X-TARGETDURATION:2\n#EXT-X-PLAYLIST-TYPE:VOD\n"
        << (c.fmp4 ? "#EXT-X-MAP:URI=\"init.mp4\"\n" : "") << "#EXTINF:2.0,\ns0" << extension << "\n#EXTINF:2.0,\n"
        << middle << "\n#EXTINF:2.0,\ns2" << extension << "\n#EXT-X-ENDLIST\n";

    FaultyHttpServer server(*s_folder + "/" + recording);
    CStreamMdl registry;
    PullEvents events(registry);
    PictureCount pictures;
    registry.SetStreamCallBack(&PictureCount::OnFrame, &pictures);
    std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
    const long startRss_kB = StatusKb("VmRSS");
    const int port = registry.OpenHLS(server.Url(playlist).c_str(), -1, 0);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 1, 90000));
    const auto before = std::chrono::steady_clock::now();
    registry.close(port);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    EXPECT_LT(StatusKb("VmHWM") - startRss_kB, kPeakGrowth_kB);

    EXPECT_EQ(pictures.Pictures(), c.pictures);
    EXPECT_EQ(other.Connections(), 0);
    EXPECT_EQ(events.Count(port, CORV_EVENT_DECODE_ERRORS), c.skipped);
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);
    for (const PullEvents::Event& event : events.Events()) {
        if (event.code == CORV_EVENT_DECODE_ERRORS) {
            EXPECT_NE(event.text.find("hls segment 1 skipped"), std::string::npos) << event.text;
            EXPECT_NE(event.text.find("cannot be demultiplexed as " +
                                      std::string(c.fmp4 ? "fragmented MP4" : "MPEG-TS")),
                      std::string::npos)
                << event.text;
        }
    }
}

std::string PlaylistNamingAFileAndAHost(const Places& places)
{
    return "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10.0,\nfile://" + places.folder + "/local.ts\n#EXTINF:2.0,\n" +
           places.otherHost + "\n#EXT-X-ENDLIST\n";
}

std::string HugePlaylist(const Places& places)
{
    std::string text = "#EXTM3U\n#EXT-X-TARGETDURATION:10\n";
    for (int entry = 0; entry < 20000; ++entry)
        text += "#EXTINF:10.0,\n" + places.otherHost + "?" + std::to_string(entry) + "\n";
    return text + "#EXT-X-ENDLIST\n";
}

std::function<std::string(const Places&)> File(const std::string& name)
{
    return [name](const Places& places) { return ReadFile(places.folder + "/" + name); };
}

INSTANTIATE_TEST_SUITE_P(
    Segments, HlsForeignSegment,
    ::testing::Values(ForeignCase{"playlistNamingAFileAndAHost", false, PlaylistNamingAFileAndAHost, kTwo, 1},
                      ForeignCase{"hugePlaylist", false, HugePlaylist, kTwo, 1},
                      ForeignCase{"flv", false, File("other.flv"), kTwo, 1},
                      ForeignCase{"plainMp4", false, File("other.mp4"), kTwo, 1},
                      ForeignCase{"avi", false, File("other.avi"), kTwo, 1},
                      ForeignCase{"ownTs", false, File("ts/s1.ts"), kAll, 0},
                      ForeignCase{"playlistInFragmentedMp4", true, PlaylistNamingAFileAndAHost, kTwo, 1},
                      ForeignCase{"ownFragmentedMp4", true, File("fmp4/s1.m4s"), kAll, 0}),
    [](const ::testing::TestParamInfo<ForeignCase>& info) { return std::string(info.param.name); });

} // namespace
