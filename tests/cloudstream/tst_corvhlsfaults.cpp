// HLS recordings from a server that fails on purpose: a segment answered 404, cut off with or
// without its length (also on a transport-stream packet boundary), cut before its last chunk,
// sent slowly, stalled or redirected. A failed segment is tried again within a bound in
// proportion to its duration, a body cut short is never played as whole, a body whose end HTTP
// told is whole whatever its pictures' times, a segment given up is told to the caller (event 9
// with its reason) and a recording that cannot go on is lost (event 1). A playlist that cannot be
// had or read is told as a failed open (event 0 with its reason) within its bound, a key that
// cannot be had as the segments it enciphers lost, and neither a close nor the open waits on a
// stalled or trickling playlist, key or initialisation section.
#include "CStreamMdl.h"
#include "CorvAes.h"
#include "FaultyHttpServer.h"
#include "FfmpegProgram.h"
#include "HealthyShapes.h"
#include "HlsDownload.h"
#include "PullEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <vector>

namespace {

constexpr int kSegments = 3;
constexpr int kPicturesPerSegment = 50;
// What the tries of one 2-second segment may take, and what a loaded machine may add to a bound.
constexpr int kSegmentBound_ms = CORV_HLS_SEGMENT_BOUND_MS + 2 * CORV_HLS_SEGMENT_BOUND_MS_PER_S;
constexpr int kSlack_ms = 20000;

// The video frames' times and the sound's length, taken as the caller's stream callback.
class VideoTimes
{
public:
    static bool OnFrame(int, const Corv_Stream_FrameInfo* info, void* user)
    {
        auto* self = static_cast<VideoTimes*>(user);
        std::lock_guard<std::mutex> guard(self->m_lock);
        if (!info->isAudio)
            self->m_times.push_back(info->timestamp);
        else
            self->m_soundBytes += static_cast<size_t>(info->len);
        return true;
    }
    std::vector<uint32_t> Times() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_times;
    }
    size_t SoundBytes() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_soundBytes;
    }

private:
    mutable std::mutex m_lock;
    std::vector<uint32_t> m_times;
    size_t m_soundBytes = 0;
};

struct FaultCase
{
    const char* name;
    FaultyHttpServer::Fault fault;
    int times;         // of the middle segment's requests; -1 all
    double slow;       // Slow: the seconds the middle segment takes; under 0, -slow bytes a second
    bool everySegment; // the fault on every segment
    int pictures;      // shown in all
    int skippedEvents; // event 9
    bool lost;         // event 1 (and no event 6)
    const char* playlist = "index.m3u8"; // of all three segments, or of the first one or two
};

void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << c.name;
}

// A recording of three 2-second segments without sound, made once for each suite.
class HlsFolder : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/corvhlsfaults-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_folder = new std::string(pattern);
        ASSERT_EQ(FfmpegProgram::Make("-f lavfi -i testsrc2=size=160x120:rate=25 -t 6 -c:v libx264 -preset ultrafast "
                                      "-g 50 -pix_fmt yuv420p -f hls -hls_time 2 -hls_playlist_type vod "
                                      "-hls_segment_filename " +
                                      FfmpegProgram::Quoted(*s_folder + "/s%d.ts") + " " +
                                      FfmpegProgram::Quoted(*s_folder + "/index.m3u8")),
                  "");
        // Playlists of the first segment, and of the first two.
        for (const char* name : {"one", "two"}) {
            std::string playlist = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-PLAYLIST-TYPE:VOD\n";
            for (int segment = 0; segment < (std::string(name) == "one" ? 1 : 2); ++segment)
                playlist += "#EXTINF:2.000000,\ns" + std::to_string(segment) + ".ts\n";
            std::ofstream(*s_folder + "/" + name + ".m3u8") << playlist << "#EXT-X-ENDLIST\n";
        }
        // The middle segment where a redirect leads.
        std::ifstream from(*s_folder + "/s1.ts", std::ios::binary);
        std::ofstream(*s_folder + "/moved-s1.ts", std::ios::binary) << from.rdbuf();
    }
    static void TearDownTestSuite()
    {
        std::system(("rm -rf '" + *s_folder + "'").c_str());
        delete s_folder;
    }
    static size_t FileSize(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary | std::ios::ate);
        return static_cast<size_t>(std::max<std::streamoff>(0, file.tellg()));
    }

    static std::string* s_folder;
};

std::string* HlsFolder::s_folder = nullptr;

class HlsServerFault : public HlsFolder, public ::testing::WithParamInterface<FaultCase>
{};

TEST_P(HlsServerFault, IsTriedAgainToldAndNeverPlayedCut)
{
    const FaultCase& c = GetParam();
    FaultyHttpServer server(*s_folder);
    const int bytesPerSecond =
        c.slow > 0 ? std::max(1, static_cast<int>(FileSize(*s_folder + "/s1.ts") / c.slow)) : static_cast<int>(-c.slow);
    for (int segment = c.everySegment ? 0 : 1; segment < (c.everySegment ? kSegments : 2); ++segment) {
        const std::string name = "s" + std::to_string(segment) + ".ts";
        if (c.fault == FaultyHttpServer::Fault::Redirect)
            server.SetRedirect(name, "/moved-" + name, c.times);
        else
            server.SetFault(name, c.fault, c.times, bytesPerSecond);
    }
    CStreamMdl registry;
    PullEvents events(registry);
    VideoTimes video;
    registry.SetStreamCallBack(&VideoTimes::OnFrame, &video);
    const int port = registry.OpenHLS(server.Url(c.playlist).c_str(), -1, 0);
    if (c.skippedEvents > 0)
        EXPECT_TRUE(events.WaitFor(port, CORV_EVENT_DECODE_ERRORS, 1, kSegmentBound_ms + kSlack_ms));
    const int ending = c.lost ? CORV_EVENT_STREAM_LOST : CORV_EVENT_PLAY_COMPLETE;
    ASSERT_TRUE(events.WaitFor(port, ending, 1, 90000));
    registry.close(port);

    const std::vector<uint32_t> times = video.Times();
    EXPECT_EQ(static_cast<int>(times.size()), c.pictures);
    // No picture of a cut segment: each shown whole segment's pictures are all there.
    const std::set<uint32_t> distinct(times.begin(), times.end());
    EXPECT_EQ(distinct.size(), times.size());
    EXPECT_EQ(events.Count(port, CORV_EVENT_DECODE_ERRORS), c.skippedEvents);
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), c.lost ? 1 : 0);
    EXPECT_EQ(events.Count(port, CORV_EVENT_PLAY_COMPLETE), c.lost ? 0 : 1);
    for (const PullEvents::Event& event : events.Events()) {
        if (event.code == CORV_EVENT_DECODE_ERRORS)
            EXPECT_NE(event.text.find("hls segment"), std::string::npos) << event.text;
    }
    if (!c.everySegment && c.times > 0)
        EXPECT_EQ(server.Requests("s1.ts"), c.times + 1);
}

using Fault = FaultyHttpServer::Fault;
constexpr int kAll = kSegments * kPicturesPerSegment;
constexpr int kTwo = 2 * kPicturesPerSegment;

INSTANTIATE_TEST_SUITE_P(
    Faults, HlsServerFault,
    ::testing::Values(FaultCase{"notFoundOnce", Fault::NotFound, 1, 0, false, kAll, 0, false},
                      FaultCase{"notFoundAlways", Fault::NotFound, -1, 0, false, kTwo, 1, false},
                      FaultCase{"cutWithoutLengthOnce", Fault::CutWithoutLength, 1, 0, false, kAll, 0, false},
                      FaultCase{"cutWithoutLengthAlways", Fault::CutWithoutLength, -1, 0, false, kTwo, 1, false},
                      FaultCase{"cutWithLengthTwice", Fault::CutWithLength, 2, 0, false, kAll, 0, false},
                      FaultCase{"cutWithLengthAlways", Fault::CutWithLength, -1, 0, false, kTwo, 1, false},
                      FaultCase{"cutBeforeItsLastChunkAlways", Fault::CutChunked, -1, 0, false, kTwo, 1, false},
                      FaultCase{"inChunks", Fault::Chunked, -1, 0, true, kAll, 0, false},
                      FaultCase{"redirected", Fault::Redirect, -1, 0, false, kAll, 0, false},
                      // A slow link that brings a segment in a little under its duration, or in
                      // three times it, plays; one trickling it, or stalled, is told within the
                      // segment's bound (16 s for 2 s).
                      FaultCase{"aLittleUnderItsLength", Fault::Slow, -1, 1.8, false, kAll, 0, false},
                      FaultCase{"threeTimesItsLength", Fault::Slow, -1, 6, false, kAll, 0, false},
                      FaultCase{"trickledAt1KBps", Fault::Slow, -1, -1000, false, kTwo, 1, false},
                      FaultCase{"stalled", Fault::Stall, -1, 0, false, kTwo, 1, false},
                      FaultCase{"everySegmentMissing", Fault::NotFound, -1, 0, true, 0, kSegments, true},
                      // Fewer segments than are lost in a row: a recording that could not be
                      // played all the same, told with the segments skipped.
                      FaultCase{"theOnlySegmentMissing", Fault::NotFound, -1, 0, true, 0, 2, true, "one.m3u8"},
                      FaultCase{"bothSegmentsMissing", Fault::NotFound, -1, 0, true, 0, 3, true, "two.m3u8"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// Playlists that cannot be had or read: each open is told as failed (event 0, with its reason
// in the text, and nothing else) within the bound of the files it fetched; and the neighbours
// that open: a playlist reached through a redirect, its links taken from where it was found.
struct OpenFailureCase
{
    const char* name;
    const char* playlist;
    FaultyHttpServer::Fault fault; // on the playlist
    const char* why;               // part of the event's text
};

void PrintTo(const OpenFailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class HlsPlaylistFiles : public HlsFolder
{
protected:
    static void SetUpTestSuite()
    {
        HlsFolder::SetUpTestSuite();
        std::string padded = "#EXTM3U\n";
        while (padded.size() < 64 * 1024)
            padded += "# a comment line that only makes the text longer\n";
        std::string overCap = "#EXTM3U\n";
        while (overCap.size() <= kHlsPlaylistCap_bytes)
            overCap += "#EXTINF:2.0,\ns0.ts\n";
        const std::pair<std::string, std::string> files[] = {
            {"page.html", "<html><body>Not here</body></html>\n"},
            {"empty.m3u8", ""},
            {"nosegment.m3u8", "#EXTM3U\n#EXT-X-ENDLIST\n"},
            {"overcap.m3u8", overCap},
            {"self.m3u8", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nself.m3u8\n"},
            {"outer.m3u8", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\ninner.m3u8\n"},
            {"inner.m3u8", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nindex.m3u8\n"},
            {"shortiv.m3u8", "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"k.key\",IV=0x0011223344556677\n"
                             "#EXTINF:2.0,\ns0.ts\n"},
            {"longlink.m3u8", "#EXTM3U\n#EXTINF:2.0,\n" + std::string(3000, 's') + ".ts\n"},
            {"forever.m3u8", "#EXTM3U\n#EXTINF:1e15,\ns0.ts\n#EXTINF:2.0,\ns1.ts\n"},
            {"padded.m3u8", padded},
            {"sub/index.m3u8", "#EXTM3U\n#EXTINF:2.0,\nt0.ts\n#EXTINF:2.0,\nt1.ts\n#EXTINF:2.0,\nt2.ts\n"
                               "#EXT-X-ENDLIST\n"},
        };
        mkdir((*s_folder + "/sub").c_str(), 0755);
        for (const auto& file : files)
            std::ofstream(*s_folder + "/" + file.first, std::ios::binary) << file.second;
        for (int i = 0; i < kSegments; ++i) {
            std::ifstream from(*s_folder + "/s" + std::to_string(i) + ".ts", std::ios::binary);
            std::ofstream(*s_folder + "/sub/t" + std::to_string(i) + ".ts", std::ios::binary) << from.rdbuf();
        }
    }
};

class HlsOpenFailure : public HlsPlaylistFiles, public ::testing::WithParamInterface<OpenFailureCase>
{};

TEST_P(HlsOpenFailure, IsToldAsAFailedOpenWithinItsBound)
{
    const OpenFailureCase& c = GetParam();
    std::string url;
    {
        // A port where no server listens any more.
        FaultyHttpServer gone(*s_folder);
        url = gone.Url(c.playlist);
    }
    FaultyHttpServer server(*s_folder);
    if (std::string(c.name) != "noServer")
        url = server.Url(c.playlist);
    if (c.fault == Fault::Redirect) {
        server.SetRedirect("a.m3u8", "/b.m3u8");
        server.SetRedirect("b.m3u8", "/a.m3u8");
    } else
        server.SetFault(c.playlist, c.fault, -1, 600);
    CStreamMdl registry;
    PullEvents events(registry);
    VideoTimes video;
    registry.SetStreamCallBack(&VideoTimes::OnFrame, &video);
    const int port = registry.OpenHLS(url.c_str(), -1, 0);
    // A master and its variant are two files.
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_RTMP_OPEN_FAILED, 1, 2 * CORV_HLS_FILE_BOUND_MS + kSlack_ms));
    registry.close(port);
    EXPECT_EQ(events.Codes(port), std::vector<int>{CORV_EVENT_RTMP_OPEN_FAILED});
    for (const PullEvents::Event& event : events.Events())
        EXPECT_NE(event.text.find(c.why), std::string::npos) << event.text;
    EXPECT_TRUE(video.Times().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Playlists, HlsOpenFailure,
    ::testing::Values(OpenFailureCase{"noServer", "index.m3u8", Fault::None, "could not be had"},
                      OpenFailureCase{"notFound", "absent.m3u8", Fault::None, "404"},
                      OpenFailureCase{"notAPlaylist", "page.html", Fault::None, "not a playlist"},
                      OpenFailureCase{"emptyBody", "empty.m3u8", Fault::None, "empty"},
                      OpenFailureCase{"noSegment", "nosegment.m3u8", Fault::None, "no segment"},
                      OpenFailureCase{"overItsCap", "overcap.m3u8", Fault::None, "over 1048576 bytes"},
                      OpenFailureCase{"masterNamingItself", "self.m3u8", Fault::None, "variant is a master"},
                      OpenFailureCase{"masterNamingAMaster", "outer.m3u8", Fault::None, "variant is a master"},
                      OpenFailureCase{"ivOfTheWrongLength", "shortiv.m3u8", Fault::None, "IV"},
                      OpenFailureCase{"segmentLinkTooLong", "longlink.m3u8", Fault::None, "link too long"},
                      OpenFailureCase{"durationNoRecordingHas", "forever.m3u8", Fault::None, "duration"},
                      OpenFailureCase{"stalled", "index.m3u8", Fault::Stall, "timed out"},
                      OpenFailureCase{"trickled", "padded.m3u8", Fault::Slow, "timed out"},
                      OpenFailureCase{"redirectsInACircle", "a.m3u8", Fault::Redirect, "redirect"}),
    [](const ::testing::TestParamInfo<OpenFailureCase>& info) { return std::string(info.param.name); });

// A playlist reached through a redirect plays, its relative links taken from where it was found.
TEST_F(HlsPlaylistFiles, ARedirectedPlaylistPlaysFromWhereItWasFound)
{
    FaultyHttpServer server(*s_folder);
    server.SetRedirect("moved.m3u8", "/sub/index.m3u8");
    CStreamMdl registry;
    PullEvents events(registry);
    VideoTimes video;
    registry.SetStreamCallBack(&VideoTimes::OnFrame, &video);
    const int port = registry.OpenHLS(server.Url("moved.m3u8").c_str(), -1, 0);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE));
    registry.close(port);
    EXPECT_EQ(static_cast<int>(video.Times().size()), kAll);
    EXPECT_EQ(events.Codes(port), std::vector<int>{CORV_EVENT_PLAY_COMPLETE});
    EXPECT_EQ(server.Requests("sub/t1.ts"), 1);
}

// AES-128 recordings whose key cannot be had, answered 404, stalled, trickled, or named on each
// of 400 key lines of a stalled key server: each segment it enciphers is told lost with the key's
// reason (event 9), three in a row the recording (event 1), within the bound of a key for each;
// the open waits for no key. A key trickled whole within its bound plays.
class HlsKeyFault : public HlsFolder
{
protected:
    static void SetUpTestSuite()
    {
        HlsFolder::SetUpTestSuite();
        const std::string key = "0123456789abcdef";
        std::ofstream(*s_folder + "/k.key", std::ios::binary) << key;
        std::ofstream(*s_folder + "/padded.key", std::ios::binary) << key << std::string(64 * 1024, 'p');
        std::ofstream(*s_folder + "/keyinfo") << "k.key\n" << *s_folder << "/k.key\n";
        ASSERT_EQ(FfmpegProgram::Make("-i " + FfmpegProgram::Quoted(*s_folder + "/index.m3u8") +
                                      " -c copy -f hls -hls_time 2 -hls_playlist_type vod -hls_key_info_file " +
                                      FfmpegProgram::Quoted(*s_folder + "/keyinfo") + " -hls_segment_filename " +
                                      FfmpegProgram::Quoted(*s_folder + "/aes%d.ts") + " " +
                                      FfmpegProgram::Quoted(*s_folder + "/aes.m3u8")),
                  "");
        std::ifstream in(*s_folder + "/aes.m3u8");
        const std::string aes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_NE(aes.find("URI=\"k.key\""), std::string::npos) << aes;
        for (const char* name : {"missing", "stalled", "padded", "slow"}) {
            std::string text = aes;
            text.replace(text.find("k.key"), 5, std::string(name) + ".key");
            std::ofstream(*s_folder + "/aes-" + name + ".m3u8") << text;
        }
        std::ofstream(*s_folder + "/slow.key", std::ios::binary) << key;
        std::string many = "#EXTM3U\n";
        for (int i = 0; i < 400; ++i) {
            char iv[40] = {};
            snprintf(iv, sizeof iv, "0x%032x", i);
            many += std::string("#EXT-X-KEY:METHOD=AES-128,URI=\"stalled.key\",IV=") + iv + "\n#EXTINF:2.0,\naes" +
                    std::to_string(i % kSegments) + ".ts\n";
        }
        std::ofstream(*s_folder + "/aes-many.m3u8") << many << "#EXT-X-ENDLIST\n";
        std::ofstream(*s_folder + "/stalled.key", std::ios::binary) << key;
        // Numbered across the top of 32 bits, each segment enciphered under its number as IV.
        std::string numbered = "#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:" + std::to_string(kFirstNumber) +
                               "\n#EXT-X-KEY:METHOD=AES-128,URI=\"k.key\"\n";
        for (int i = 0; i < kSegments; ++i) {
            std::ifstream clear(*s_folder + "/s" + std::to_string(i) + ".ts", std::ios::binary);
            std::string data((std::istreambuf_iterator<char>(clear)), std::istreambuf_iterator<char>());
            data.append(16 - data.size() % 16, static_cast<char>(16 - data.size() % 16));
            uint8_t iv[16] = {};
            for (int byte = 0; byte < 8; ++byte)
                iv[15 - byte] = static_cast<uint8_t>((kFirstNumber + static_cast<uint64_t>(i)) >> (8 * byte));
            ASSERT_TRUE(CorvAesCbcEncrypt(reinterpret_cast<const uint8_t*>(key.data()), iv,
                                          reinterpret_cast<uint8_t*>(data.data()), data.size()));
            std::ofstream(*s_folder + "/n" + std::to_string(i) + ".ts", std::ios::binary) << data;
            numbered += "#EXTINF:2.0,\nn" + std::to_string(i) + ".ts\n";
        }
        std::ofstream(*s_folder + "/aes-numbered.m3u8") << numbered << "#EXT-X-ENDLIST\n";
    }

    static constexpr uint64_t kFirstNumber = 4294967295u;
};

// The IVs of a media sequence past the top of 32 bits decipher every segment, and the duration
// is the playlist's.
TEST_F(HlsKeyFault, SegmentsNumberedPastThirtyTwoBitsPlay)
{
    FaultyHttpServer server(*s_folder);
    CStreamMdl registry;
    PullEvents events(registry);
    VideoTimes video;
    registry.SetStreamCallBack(&VideoTimes::OnFrame, &video);
    const int port = registry.OpenHLS(server.Url("aes-numbered.m3u8").c_str(), -1, 0);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE));
    EXPECT_EQ(registry.GetDuration(port), 6000.0);
    registry.close(port);
    EXPECT_EQ(static_cast<int>(video.Times().size()), kAll);
    EXPECT_EQ(events.Codes(port), std::vector<int>{CORV_EVENT_PLAY_COMPLETE});
}

TEST_F(HlsKeyFault, AKeyThatCannotBeHadIsToldAsTheSegmentsItEnciphersLost)
{
    FaultyHttpServer server(*s_folder);
    server.SetFault("stalled.key", Fault::Stall, -1);
    server.SetFault("padded.key", Fault::Slow, -1, 10);
    server.SetFault("slow.key", Fault::Slow, -1, 10); // 16 bytes in under 2 s
    CStreamMdl registry;
    PullEvents events(registry);
    VideoTimes video;
    registry.SetStreamCallBack(&VideoTimes::OnFrame, &video);
    std::map<std::string, int> ports;
    for (const char* name : {"missing", "stalled", "padded", "many"})
        ports[name] = registry.OpenHLS(server.Url("aes-" + std::string(name) + ".m3u8").c_str(), -1, 0);
    const int whole = registry.OpenHLS(server.Url("aes-slow.m3u8").c_str(), -1, 0);
    // Three keys' bounds, and the waits between the segments' tries.
    const int bound_ms = kSegments * CORV_HLS_FILE_BOUND_MS + kSlack_ms;
    for (const auto& port : ports) {
        SCOPED_TRACE(port.first);
        ASSERT_TRUE(events.WaitFor(port.second, CORV_EVENT_STREAM_LOST, 1, bound_ms));
        EXPECT_EQ(events.Codes(port.second), (std::vector<int>{CORV_EVENT_DECODE_ERRORS, CORV_EVENT_DECODE_ERRORS,
                                                               CORV_EVENT_DECODE_ERRORS, CORV_EVENT_STREAM_LOST}));
    }
    ASSERT_TRUE(events.WaitFor(whole, CORV_EVENT_PLAY_COMPLETE, 1, bound_ms));
    for (const auto& port : ports)
        registry.close(port.second);
    registry.close(whole);
    for (const PullEvents::Event& event : events.Events()) {
        if (event.code == CORV_EVENT_DECODE_ERRORS) {
            EXPECT_NE(event.text.find("its key could not be had"), std::string::npos) << event.text;
            EXPECT_EQ(event.text.find("cut off"), std::string::npos) << event.text;
        }
    }
    // Only the recording whose key came has pictures, every one.
    EXPECT_EQ(static_cast<int>(video.Times().size()), kAll);
    EXPECT_EQ(events.Codes(whole), std::vector<int>{CORV_EVENT_PLAY_COMPLETE});
}

// A recording whose open reads a master playlist, its media playlist, a key and an
// initialisation section, in that order; each text long enough to trickle for a minute and more.
class HlsSmallFileFault : public ::testing::TestWithParam<std::tuple<const char*, FaultyHttpServer::Fault>>
{
protected:
    static constexpr int kTrickle_bytesPerSecond = 600; // above the low-speed limit of 512
    static constexpr int kPadding_bytes = 64 * 1024;
    static constexpr int kInit_bytes = 4000; // under the initialisation section's cap

    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/corvhlssmall-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_folder = new std::string(pattern);
        const std::string padding = Padding();
        Write("master.m3u8", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=100000\nmedia.m3u8\n" + padding);
        Write("media.m3u8", "#EXTM3U\n#EXT-X-VERSION:7\n#EXT-X-TARGETDURATION:2\n#EXT-X-PLAYLIST-TYPE:VOD\n"
                            "#EXT-X-KEY:METHOD=AES-128,URI=\"key.bin\"\n#EXT-X-MAP:URI=\"init.mp4\"\n"
                            "#EXTINF:2.0,\ns0.m4s\n#EXT-X-ENDLIST\n" +
                                padding);
        Write("key.bin", std::string(16, 'k') + padding);
        Write("init.mp4", std::string(kInit_bytes, 'i'));
    }
    static void TearDownTestSuite()
    {
        std::system(("rm -rf '" + *s_folder + "'").c_str());
        delete s_folder;
    }
    static std::string Padding()
    {
        std::string text;
        while (text.size() < kPadding_bytes)
            text += "# a comment line that only makes the text longer\n";
        return text;
    }
    static void Write(const std::string& name, const std::string& text)
    {
        std::ofstream(*s_folder + "/" + name, std::ios::binary) << text;
    }
    // Until the server has had a request for the file; false after a minute.
    static bool WaitForRequest(const FaultyHttpServer& server, const std::string& name)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (server.Requests(name) == 0) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    static std::string* s_folder;
};

std::string* HlsSmallFileFault::s_folder = nullptr;

bool TakeEveryFrame(int, const Corv_Stream_FrameInfo*, void*)
{
    return true;
}

// Close returns within 2 s (checked with room for a loaded machine) while the file is on its way.
TEST_P(HlsSmallFileFault, HoldsNoClose)
{
    const std::string file = std::get<0>(GetParam());
    FaultyHttpServer server(*s_folder);
    server.SetFault(file, std::get<1>(GetParam()), -1, kTrickle_bytesPerSecond);
    CStreamMdl registry;
    PullEvents events(registry);
    registry.SetStreamCallBack(&TakeEveryFrame, nullptr);
    const int port = registry.OpenHLS(server.Url("master.m3u8").c_str(), -1, 0);
    ASSERT_TRUE(WaitForRequest(server, file));
    // Well into the transfer: its head, and for a trickle some of its body, has come.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto before = std::chrono::steady_clock::now();
    registry.close(port);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
}

INSTANTIATE_TEST_SUITE_P(Files, HlsSmallFileFault,
                         ::testing::Combine(::testing::Values("master.m3u8", "media.m3u8", "key.bin", "init.mp4"),
                                            ::testing::Values(Fault::Stall, Fault::Slow)),
                         [](const ::testing::TestParamInfo<HlsSmallFileFault::ParamType>& info) {
                             std::string name = std::get<0>(info.param);
                             name = name.substr(0, name.find('.'));
                             return name + (std::get<1>(info.param) == Fault::Stall ? "Stalled" : "Trickled");
                         });

// A variant's playlist trickled for minutes fails at its cap on the whole transfer: the open is
// told as failed (event 0) instead of waiting for it, and nothing after it is fetched.
TEST_F(HlsSmallFileFault, ATrickledPlaylistFailsTheOpenAtItsCap)
{
    FaultyHttpServer server(*s_folder);
    server.SetFault("media.m3u8", Fault::Slow, -1, kTrickle_bytesPerSecond);
    CStreamMdl registry;
    PullEvents events(registry);
    registry.SetStreamCallBack(&TakeEveryFrame, nullptr);
    const int port = registry.OpenHLS(server.Url("master.m3u8").c_str(), -1, 0);
    // The cap is 10 s; the playlist would take nearly two minutes.
    EXPECT_TRUE(events.WaitFor(port, CORV_EVENT_RTMP_OPEN_FAILED, 1, 40000));
    EXPECT_EQ(events.Count(port, CORV_EVENT_PLAY_COMPLETE), 0);
    EXPECT_EQ(server.Requests("key.bin"), 0);
    EXPECT_EQ(server.Requests("init.mp4"), 0);
    registry.close(port);
}

// Recordings with sound whose segments are cut on a transport stream packet boundary, which
// demultiplex cleanly: the cut is told by a last PES left unfinished or by media short of the
// segment's #EXTINF. Never a false alarm: the playlist's last segment, #EXTINF rounded to whole
// seconds, sound that ends before the pictures.
enum class Cut {
    None,
    Whole,             // the whole body, as the row's fault sends it
    Middle,            // half the packets
    FirstPacket,       // the first packet alone
    MidSoundPes,       // in the middle of a PES of sound in the segment's second half
    LastPacketMissing, // all but the last packet
};

struct PacketCutCase
{
    const char* name;
    const char* folder;
    Cut cut;
    int segment;  // the one cut; -1 every one
    int times;    // of its requests; -1 all
    int pictures; // -1: as many as ffmpeg decodes
    int skippedEvents;
    FaultyHttpServer::Fault fault = FaultyHttpServer::Fault::CutWithoutLength;
};

void PrintTo(const PacketCutCase& c, std::ostream* out)
{
    *out << c.name;
}

// The TS packets of a segment: their PID and whether they start a PES.
struct TsPacket
{
    int pid = 0;
    bool startsPes = false;
};

std::vector<TsPacket> TsPackets(const std::string& data)
{
    std::vector<TsPacket> packets;
    for (size_t at = 0; at + 188 <= data.size(); at += 188) {
        const auto* p = reinterpret_cast<const uint8_t*>(data.data() + at);
        packets.push_back({(p[1] & 0x1F) << 8 | p[2], (p[1] & 0x40) != 0});
    }
    return packets;
}

size_t CutBytes(Cut cut, const std::string& segment)
{
    const std::vector<TsPacket> packets = TsPackets(segment);
    switch (cut) {
    case Cut::None:
        return 0;
    case Cut::Whole:
        return segment.size();
    case Cut::Middle:
        return packets.size() / 2 * 188;
    case Cut::FirstPacket:
        return 188;
    case Cut::LastPacketMissing:
        return (packets.size() - 1) * 188;
    case Cut::MidSoundPes:
        break;
    }
    // ffmpeg's muxer numbers the PIDs from 0x100 in the streams' order: the pictures, the sound.
    constexpr int soundPid = 0x101;
    std::vector<size_t> pes; // the packets of a PES of sound in the second half
    for (size_t i = packets.size() / 2; i < packets.size(); ++i) {
        if (packets[i].pid != soundPid)
            continue;
        if (packets[i].startsPes && !pes.empty())
            break;
        if (packets[i].startsPes || !pes.empty())
            pes.push_back(i);
    }
    return pes.size() < 2 ? 0 : pes[pes.size() / 2] * 188;
}

class HlsPacketBoundaryCut : public ::testing::TestWithParam<PacketCutCase>
{
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/corvhlscuts-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_folder = new std::string(pattern);
        const std::string pictures = "-f lavfi -i testsrc2=size=320x240:rate=25:duration=6 ";
        const std::string video = " -t 6 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -ac 2 -b:a 128k ";
        // Segments of 2 s; of 1.6, 2.4 and 2 s (their #EXTINF rounded to 2 below); sound for the
        // first 3 s only.
        const std::string shapes[][2] = {
            {"sound", "-f lavfi -i sine=frequency=500 " + video + "-g 50 -hls_time 2"},
            {"uneven", "-f lavfi -i sine=frequency=500 " + video + "-force_key_frames 0,1.6,4 -g 1000 -hls_time 1"},
            {"shortsound", "-f lavfi -i sine=frequency=500:duration=3 " + video + "-g 50 -hls_time 2"},
        };
        for (const auto& shape : shapes) {
            const std::string folder = *s_folder + "/" + shape[0];
            ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
            ASSERT_EQ(FfmpegProgram::Make(pictures + shape[1] +
                                          " -f hls -hls_playlist_type vod -hls_segment_filename " +
                                          FfmpegProgram::Quoted(folder + "/s%d.ts") + " " +
                                          FfmpegProgram::Quoted(folder + "/index.m3u8")),
                      "");
        }
        // Pictures that pause inside segments of 4 s or at their end, and one a second, without
        // sound: only the pictures can show how long a block is.
        for (const char* name : {"pause2InsideSilent", "pause06AtEndSilent", "oneFpsSilent"}) {
            const auto shape = std::find_if(HealthyShapes::All().begin(), HealthyShapes::All().end(),
                                            [&](const HealthyShapes::Shape& s) { return s.name == name; });
            ASSERT_NE(shape, HealthyShapes::All().end()) << name;
            const std::string folder = *s_folder + "/" + name;
            ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
            std::string error;
            ASSERT_TRUE(HealthyShapes::WriteFlv(*shape, folder + ".flv", error)) << error;
            ASSERT_TRUE(HealthyShapes::WriteHls(folder + ".flv", folder, false, error)) << error;
        }
        std::ifstream uneven(*s_folder + "/uneven/index.m3u8");
        std::string rounded;
        for (std::string line; std::getline(uneven, line);)
            rounded += (line.rfind("#EXTINF:", 0) == 0 ? "#EXTINF:2," : line) + "\n";
        std::ofstream(*s_folder + "/uneven/index.m3u8") << rounded;
    }
    static void TearDownTestSuite()
    {
        std::system(("rm -rf '" + *s_folder + "'").c_str());
        delete s_folder;
    }

    static std::string* s_folder;
};

std::string* HlsPacketBoundaryCut::s_folder = nullptr;

TEST_P(HlsPacketBoundaryCut, IsToldAndTriedAgainAndNoFalseAlarm)
{
    const PacketCutCase& c = GetParam();
    const std::string folder = *s_folder + "/" + c.folder;
    FaultyHttpServer server(folder);
    std::vector<std::string> names;
    for (int segment = c.segment < 0 ? 0 : c.segment; segment == c.segment || c.segment < 0; ++segment) {
        const std::string name = "s" + std::to_string(segment) + ".ts";
        std::ifstream file(folder + "/" + name, std::ios::binary);
        if (!file)
            break;
        names.push_back(name);
        if (c.cut == Cut::None)
            continue;
        const std::string body((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const size_t cut = CutBytes(c.cut, body);
        ASSERT_GT(cut, 0u);
        ASSERT_LE(cut, body.size());
        ASSERT_EQ(cut < body.size(), c.cut != Cut::Whole);
        server.SetFault(name, c.fault, c.times, 0, cut);
    }
    CStreamMdl registry;
    PullEvents events(registry);
    VideoTimes frames;
    registry.SetStreamCallBack(&VideoTimes::OnFrame, &frames);
    const int port = registry.OpenHLS(server.Url("index.m3u8").c_str(), -1, 0);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 1, 60000));
    registry.close(port);

    const std::vector<uint32_t> times = frames.Times();
    const size_t pictures =
        c.pictures >= 0 ? static_cast<size_t>(c.pictures) : FfmpegProgram::PictureMd5(folder + "/index.m3u8").size();
    EXPECT_EQ(times.size(), pictures);
    const std::set<uint32_t> distinct(times.begin(), times.end());
    EXPECT_EQ(distinct.size(), times.size());
    EXPECT_EQ(events.Count(port, CORV_EVENT_DECODE_ERRORS), c.skippedEvents);
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);
    for (const PullEvents::Event& event : events.Events()) {
        if (event.code == CORV_EVENT_DECODE_ERRORS)
            EXPECT_NE(event.text.find("cut off"), std::string::npos) << event.text;
    }
    if (c.pictures == kAll) // all the sound too: as much as ffmpeg decodes from the first picture on
        EXPECT_EQ(static_cast<long>(frames.SoundBytes()),
                  FfmpegProgram::SoundBytesFromFirstPicture(folder + "/index.m3u8"));
    // A cut segment is tried again, up to three times; a whole one once.
    for (const std::string& name : names) {
        if (c.cut == Cut::None || c.cut == Cut::Whole)
            EXPECT_EQ(server.Requests(name), 1) << name;
        else
            EXPECT_EQ(server.Requests(name), c.times > 0 ? c.times + 1 : 3) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, HlsPacketBoundaryCut,
    ::testing::Values(
        PacketCutCase{"middleOnce", "sound", Cut::Middle, 1, 1, kAll, 0},
        PacketCutCase{"middleAlways", "sound", Cut::Middle, 1, -1, kTwo, 1},
        PacketCutCase{"firstPacketAlways", "sound", Cut::FirstPacket, 1, -1, kTwo, 1},
        PacketCutCase{"midSoundPesAlways", "sound", Cut::MidSoundPes, 1, -1, kTwo, 1},
        PacketCutCase{"lastPacketMissingOnce", "sound", Cut::LastPacketMissing, 1, 1, kAll, 0},
        PacketCutCase{"lastPacketMissingAlways", "sound", Cut::LastPacketMissing, 1, -1, kTwo, 1},
        PacketCutCase{"lastSegmentMidSoundPesAlways", "sound", Cut::MidSoundPes, 2, -1, kTwo, 1},
        // With its length, or in chunks, a body cut short is told by HTTP itself.
        PacketCutCase{"middleWithLengthAlways", "sound", Cut::Middle, 1, -1, kTwo, 1, Fault::CutWithLength},
        PacketCutCase{"middleBeforeItsLastChunkAlways", "sound", Cut::Middle, 1, -1, kTwo, 1, Fault::CutChunked},
        PacketCutCase{"wholeWithRoundedExtinf", "uneven", Cut::None, 0, 0, kAll, 0},
        PacketCutCase{"wholeWithSoundEndingEarly", "shortsound", Cut::None, 0, 0, kAll, 0},
        // Pictures that pause: whole whatever their times when HTTP tells the end,
        // and without a length when the block shows its pause.
        PacketCutCase{"pauseAtEndWithLength", "pause06AtEndSilent", Cut::None, -1, 0, -1, 0},
        PacketCutCase{"pauseAtEndInChunks", "pause06AtEndSilent", Cut::Whole, -1, -1, -1, 0, Fault::Chunked},
        PacketCutCase{"pauseInsideWithoutLength", "pause2InsideSilent", Cut::Whole, -1, -1, -1, 0},
        PacketCutCase{"oneFpsWithoutLength", "oneFpsSilent", Cut::Whole, -1, -1, -1, 0}),
    [](const ::testing::TestParamInfo<PacketCutCase>& info) { return std::string(info.param.name); });

} // namespace
