// HLS recordings from a server that fails on purpose: a segment answered 404, cut off with or
// without its length (also on a transport-stream packet boundary), or sent slowly. A failed
// segment is tried again, a transfer still moving is not ended by a clock, a body cut short is
// never played as whole, a segment given up is told to the caller (event 9 with its reason) and
// a recording that cannot go on is lost (event 1). A playlist, key or initialisation section
// that stalls or trickles holds neither a close nor, past its cap on the whole transfer, the open.
#include "CStreamMdl.h"
#include "FaultyHttpServer.h"
#include "FfmpegProgram.h"
#include "PullEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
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
    int times;          // of the middle segment's requests; -1 all
    int bytesPerSecond; // Slow
    bool everySegment;  // the fault on every segment
    int pictures;       // shown in all
    int skippedEvents;  // event 9
    bool lost;          // event 1 (and no event 6)
};

void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << c.name;
}

class HlsServerFault : public ::testing::TestWithParam<FaultCase>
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
    }
    static void TearDownTestSuite()
    {
        std::system(("rm -rf '" + *s_folder + "'").c_str());
        delete s_folder;
    }

    static std::string* s_folder;
};

std::string* HlsServerFault::s_folder = nullptr;

TEST_P(HlsServerFault, IsTriedAgainToldAndNeverPlayedCut)
{
    const FaultCase& c = GetParam();
    FaultyHttpServer server(*s_folder);
    int bytesPerSecond = c.bytesPerSecond;
    if (c.fault == FaultyHttpServer::Fault::Slow) {
        // The middle segment takes some 12 s.
        std::ifstream segment(*s_folder + "/s1.ts", std::ios::binary | std::ios::ate);
        bytesPerSecond = std::max(1, static_cast<int>(segment.tellg() / 12));
    }
    for (int segment = c.everySegment ? 0 : 1; segment < (c.everySegment ? kSegments : 2); ++segment)
        server.SetFault("s" + std::to_string(segment) + ".ts", c.fault, c.times, bytesPerSecond);
    CStreamMdl registry;
    PullEvents events(registry);
    VideoTimes video;
    registry.SetStreamCallBack(&VideoTimes::OnFrame, &video);
    const int port = registry.OpenHLS(server.Url("index.m3u8").c_str(), -1, 0);
    const int ending = c.lost ? CORV_EVENT_STREAM_LOST : CORV_EVENT_PLAY_COMPLETE;
    ASSERT_TRUE(events.WaitFor(port, ending, 1, 60000));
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
                      // Longer than a whole-transfer time-out of 10 s would allow.
                      FaultCase{"slowerThanItsLength", Fault::Slow, -1, 0, false, kAll, 0, false},
                      FaultCase{"everySegmentMissing", Fault::NotFound, -1, 0, true, 0, kSegments, true}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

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

// A media playlist trickled for minutes fails at its cap on the whole transfer: the recording
// ends (event 6) instead of waiting for it.
TEST_F(HlsSmallFileFault, ATrickledPlaylistEndsAtItsCap)
{
    FaultyHttpServer server(*s_folder);
    server.SetFault("media.m3u8", Fault::Slow, -1, kTrickle_bytesPerSecond);
    CStreamMdl registry;
    PullEvents events(registry);
    registry.SetStreamCallBack(&TakeEveryFrame, nullptr);
    const int port = registry.OpenHLS(server.Url("master.m3u8").c_str(), -1, 0);
    // The cap is 10 s; the playlist would take nearly two minutes.
    EXPECT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 1, 40000));
    EXPECT_EQ(server.Requests("key.bin"), 0);
    registry.close(port);
}

// Recordings with sound whose segments are cut on a transport stream packet boundary, which
// demultiplex cleanly: the cut is told by a last PES left unfinished or by media short of the
// segment's #EXTINF. Never a false alarm: the playlist's last segment, #EXTINF rounded to whole
// seconds, sound that ends before the pictures.
enum class Cut {
    None,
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
    int segment; // the one cut
    int times;   // of its requests; -1 all
    int pictures;
    int skippedEvents;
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
    const std::string name = "s" + std::to_string(c.segment) + ".ts";
    if (c.cut != Cut::None) {
        std::ifstream file(folder + "/" + name, std::ios::binary);
        const std::string segment((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const size_t cut = CutBytes(c.cut, segment);
        ASSERT_GT(cut, 0u);
        ASSERT_LT(cut, segment.size());
        server.SetFault(name, FaultyHttpServer::Fault::CutWithoutLength, c.times, 0, cut);
    }
    CStreamMdl registry;
    PullEvents events(registry);
    VideoTimes frames;
    registry.SetStreamCallBack(&VideoTimes::OnFrame, &frames);
    const int port = registry.OpenHLS(server.Url("index.m3u8").c_str(), -1, 0);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 1, 60000));
    registry.close(port);

    const std::vector<uint32_t> times = frames.Times();
    EXPECT_EQ(static_cast<int>(times.size()), c.pictures);
    const std::set<uint32_t> distinct(times.begin(), times.end());
    EXPECT_EQ(distinct.size(), times.size());
    EXPECT_EQ(events.Count(port, CORV_EVENT_DECODE_ERRORS), c.skippedEvents);
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);
    for (const PullEvents::Event& event : events.Events()) {
        if (event.code == CORV_EVENT_DECODE_ERRORS)
            EXPECT_NE(event.text.find("cut off"), std::string::npos) << event.text;
    }
    if (c.pictures == kAll) {
        // All the sound too: as much as ffmpeg decodes from the recording.
        const std::string sound = FfmpegProgram::Run(
            "ffmpeg -v error -i " + FfmpegProgram::Quoted(folder + "/index.m3u8") + " -map 0:a -f s16le - | wc -c");
        EXPECT_EQ(frames.SoundBytes(), std::stoul(sound));
    }
    if (c.cut != Cut::None && c.times > 0)
        EXPECT_EQ(server.Requests(name), c.times + 1);
    if (c.cut != Cut::None && c.times < 0)
        EXPECT_EQ(server.Requests(name), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, HlsPacketBoundaryCut,
    ::testing::Values(PacketCutCase{"middleOnce", "sound", Cut::Middle, 1, 1, kAll, 0},
                      PacketCutCase{"middleAlways", "sound", Cut::Middle, 1, -1, kTwo, 1},
                      PacketCutCase{"firstPacketAlways", "sound", Cut::FirstPacket, 1, -1, kTwo, 1},
                      PacketCutCase{"midSoundPesAlways", "sound", Cut::MidSoundPes, 1, -1, kTwo, 1},
                      PacketCutCase{"lastPacketMissingOnce", "sound", Cut::LastPacketMissing, 1, 1, kAll, 0},
                      PacketCutCase{"lastPacketMissingAlways", "sound", Cut::LastPacketMissing, 1, -1, kTwo, 1},
                      PacketCutCase{"lastSegmentMidSoundPesAlways", "sound", Cut::MidSoundPes, 2, -1, kTwo, 1},
                      PacketCutCase{"wholeWithRoundedExtinf", "uneven", Cut::None, 0, 0, kAll, 0},
                      PacketCutCase{"wholeWithSoundEndingEarly", "shortsound", Cut::None, 0, 0, kAll, 0}),
    [](const ::testing::TestParamInfo<PacketCutCase>& info) { return std::string(info.param.name); });

} // namespace
