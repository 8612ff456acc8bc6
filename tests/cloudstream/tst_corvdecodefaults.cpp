// Damaged and undecodable video told to the caller, and healthy video never: recordings made by
// ffmpeg and damaged on purpose, played from nginx over RTMP (its vod) and over HLS (its files).
// Damage the decoder reports comes as event 9 with a count, at most once a second; a stream whose
// video gives not one picture (its configuration record cut or absurd, its NAL unit lengths past
// its tags, a codec the player does not decode, a damaged fMP4 avcC, H.265 segments behind an
// H.264 init section) ends as a failure (event 9 with why, then event 1), not a completed play.
// Open GOPs' leading pictures and RASL pictures at a start or a seek, and pictures that pause,
// raise nothing.
#include "CStreamMdl.h"
#include "CloudSimProcess.h"
#include "FfmpegProgram.h"
#include "HttpsFileServer.h"
#include "NginxRtmpServer.h"
#include "PlayerOutput.h"
#include "PullEvents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const uint8_t kNoKey[16] = {};
constexpr uint8_t kVideoTag = 9;
constexpr size_t kFlvHeader_bytes = 9 + 4; // the header and the first back pointer
constexpr size_t kTagHeader_bytes = 11;
constexpr uint8_t kFillerData = 12; // an H.264 NAL unit type

// An FLV file's tags, to be damaged and written again.
struct FlvTag
{
    uint8_t type = 0;
    std::vector<uint8_t> header; // the 11 bytes, its size field rewritten on writing
    std::vector<uint8_t> body;
    bool Picture() const { return type == kVideoTag && body.size() > 9 && body[1] == 1; }
    bool SequenceHeader() const { return type == kVideoTag && body.size() > 5 && body[1] == 0; }
};

uint32_t Stamp_ms(const FlvTag& tag)
{
    return (uint32_t{tag.header[7]} << 24) | (uint32_t{tag.header[4]} << 16) | (uint32_t{tag.header[5]} << 8) |
           tag.header[6];
}

std::vector<FlvTag> ReadFlv(const std::string& path, std::vector<uint8_t>& fileHeader)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<FlvTag> tags;
    if (bytes.size() < kFlvHeader_bytes)
        return tags;
    fileHeader.assign(bytes.begin(), bytes.begin() + kFlvHeader_bytes);
    for (size_t at = kFlvHeader_bytes; at + kTagHeader_bytes <= bytes.size();) {
        const size_t size = (size_t{bytes[at + 1]} << 16) | (size_t{bytes[at + 2]} << 8) | bytes[at + 3];
        if (at + kTagHeader_bytes + size + 4 > bytes.size())
            break;
        FlvTag tag;
        tag.type = bytes[at] & 0x1F;
        tag.header.assign(bytes.begin() + static_cast<long>(at),
                          bytes.begin() + static_cast<long>(at + kTagHeader_bytes));
        tag.body.assign(bytes.begin() + static_cast<long>(at + kTagHeader_bytes),
                        bytes.begin() + static_cast<long>(at + kTagHeader_bytes + size));
        tags.push_back(std::move(tag));
        at += kTagHeader_bytes + size + 4;
    }
    return tags;
}

void WriteFlv(const std::string& path, const std::vector<uint8_t>& fileHeader, const std::vector<FlvTag>& tags)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(fileHeader.data()), static_cast<std::streamsize>(fileHeader.size()));
    for (FlvTag tag : tags) {
        const uint32_t size = static_cast<uint32_t>(tag.body.size());
        tag.header[1] = static_cast<uint8_t>(size >> 16);
        tag.header[2] = static_cast<uint8_t>(size >> 8);
        tag.header[3] = static_cast<uint8_t>(size);
        const uint32_t back = size + kTagHeader_bytes;
        const uint8_t backBytes[4] = {static_cast<uint8_t>(back >> 24), static_cast<uint8_t>(back >> 16),
                                      static_cast<uint8_t>(back >> 8), static_cast<uint8_t>(back)};
        out.write(reinterpret_cast<const char*>(tag.header.data()), kTagHeader_bytes);
        out.write(reinterpret_cast<const char*>(tag.body.data()), static_cast<std::streamsize>(tag.body.size()));
        out.write(reinterpret_cast<const char*>(backBytes), 4);
    }
}

// A copy of an FLV file with each tag given to damage, which may change its body.
bool DamageFlv(const std::string& from, const std::string& to, const std::function<void(size_t, FlvTag&)>& damage)
{
    std::vector<uint8_t> fileHeader;
    std::vector<FlvTag> tags = ReadFlv(from, fileHeader);
    if (tags.empty())
        return false;
    for (size_t i = 0; i < tags.size(); ++i)
        damage(i, tags[i]);
    WriteFlv(to, fileHeader, tags);
    return true;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& data)
{
    std::ofstream(path, std::ios::binary) << data;
}

// ffmpeg's HLS of 8 s in 2 s segments, into root/folder/index.m3u8.
bool MakeHls(const std::string& root, const std::string& folder, const std::string& video, bool fmp4)
{
    const std::string dir = root + "/" + folder;
    mkdir(dir.c_str(), 0755);
    const std::string segments =
        fmp4 ? "-hls_segment_type fmp4 -hls_fmp4_init_filename init.mp4 -hls_segment_filename '" + dir + "/s%d.m4s' "
             : "-hls_segment_filename '" + dir + "/s%d.ts' ";
    return FfmpegProgram::Make("-f lavfi -i testsrc2=size=320x240:rate=25 -t 8 " + video +
                               " -pix_fmt yuv420p -f hls -hls_time 2 -hls_playlist_type vod " + segments + "'" + dir +
                               "/index.m3u8'") == "";
}

// The recordings, damaged and healthy, and nginx serving them, made once for every case.
class Recordings : public ::testing::Environment
{
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/corvdecodefaults-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_root = pattern;
        s_server = NewHttpsFileServer(s_root);
        ASSERT_TRUE(s_server->Start()) << s_server->ErrorText();
        const std::string vod = s_server->VodFolder();
        const std::string sound = " -f lavfi -i sine=frequency=1000:sample_rate=8000:duration=6 -c:a aac -ac 1 ";
        const std::string pictures = "-f lavfi -i testsrc2=size=320x240:rate=25:duration=6";
        ASSERT_EQ(FfmpegProgram::Make("-y " + pictures + sound +
                                      "-c:v libx264 -preset veryfast -bf 0 -g 25 -pix_fmt yuv420p -f flv '" + vod +
                                      "/plain.flv'"),
                  "");
        // Key pictures after the first are I pictures with a recovery point, their leading B
        // pictures referencing the GOP before.
        ASSERT_EQ(FfmpegProgram::Make("-y " + pictures + sound +
                                      "-c:v libx264 -preset veryfast -bf 3 -x264-params "
                                      "open-gop=1:keyint=50:min-keyint=50:scenecut=0 -pix_fmt yuv420p -f flv '" +
                                      vod + "/opengop.flv'"),
                  "");
        // Pictures that pause 0.6 s and then 2 s while the sound goes on.
        ASSERT_EQ(FfmpegProgram::Make("-y " + pictures + sound +
                                      "-vf \"select='not(between(t,1.4,2)+between(t,3.5,5.5))'\" -fps_mode vfr "
                                      "-c:v libx264 -preset veryfast -bf 2 -g 25 -pix_fmt yuv420p -f flv '" +
                                      vod + "/pausing.flv'"),
                  "");
        MakeDamagedFlv(vod);
        ASSERT_TRUE(MakeHls(s_root, "avcopen",
                            "-c:v libx264 -bf 3 -x264-params open-gop=1:keyint=50:min-keyint=50:"
                            "scenecut=0",
                            false));
        ASSERT_TRUE(MakeHls(s_root, "hevcopen", "-c:v libx265 -x265-params keyint=50:log-level=error", false));
        ASSERT_TRUE(MakeHls(s_root, "avcfmp4", "-c:v libx264 -g 50", true));
        ASSERT_TRUE(MakeHls(s_root, "hevcfmp4", "-c:v libx265 -x265-params keyint=50:log-level=error", true));
        MakeDamagedHls();
    }
    void TearDown() override
    {
        delete s_server;
        s_server = nullptr;
        std::system(("rm -rf '" + s_root + "'").c_str());
    }

    static void MakeDamagedFlv(const std::string& vod)
    {
        const std::string plain = vod + "/plain.flv";
        // Bits flipped inside the slices of every tenth picture from the tenth.
        int picture = 0;
        ASSERT_TRUE(DamageFlv(plain, vod + "/flipped.flv", [&picture](size_t, FlvTag& tag) {
            if (!tag.Picture() || ++picture % 10 != 0)
                return;
            for (size_t i = tag.body.size() / 3; i < tag.body.size() / 3 + 24; ++i)
                tag.body[i] ^= 0x5A;
        }));
        // The AVC configuration record cut after its first bytes.
        ASSERT_TRUE(DamageFlv(plain, vod + "/cutrecord.flv", [](size_t, FlvTag& tag) {
            if (tag.SequenceHeader())
                tag.body.resize(5 + 8);
        }));
        // Its SPS length far past the record.
        ASSERT_TRUE(DamageFlv(plain, vod + "/absurdrecord.flv", [](size_t, FlvTag& tag) {
            if (tag.SequenceHeader()) {
                tag.body[5 + 6] = 0xFF;
                tag.body[5 + 7] = 0xF0;
            }
        }));
        // The SPS itself garbled: an id of an exp-Golomb code too long to read, which no decoder
        // takes, its length whole.
        ASSERT_TRUE(DamageFlv(plain, vod + "/garbledsps.flv", [](size_t, FlvTag& tag) {
            if (tag.SequenceHeader()) {
                tag.body[5 + 8 + 4] = 0x00;
                tag.body[5 + 8 + 5] = 0x02;
            }
        }));
        // Every picture's first NAL unit length a megabyte too long.
        ASSERT_TRUE(DamageFlv(plain, vod + "/inflatednal.flv", [](size_t, FlvTag& tag) {
            if (tag.Picture())
                tag.body[5 + 1] = static_cast<uint8_t>(tag.body[5 + 1] + 0x10);
        }));
        // From 3 s on, pictures whose NAL units are all filler data: nothing a decoder shows.
        ASSERT_TRUE(DamageFlv(plain, vod + "/fillerfrom3s.flv", [](size_t, FlvTag& tag) {
            if (!tag.Picture() || Stamp_ms(tag) < 3000)
                return;
            for (size_t at = 5; at + 4 < tag.body.size();) {
                const size_t length = (size_t{tag.body[at]} << 24) | (size_t{tag.body[at + 1]} << 16) |
                                      (size_t{tag.body[at + 2]} << 8) | tag.body[at + 3];
                tag.body[at + 4] = static_cast<uint8_t>((tag.body[at + 4] & 0xE0) | kFillerData);
                at += 4 + length;
            }
        }));
        // Every video tag naming FLV codec id 2 (Sorenson H.263).
        ASSERT_TRUE(DamageFlv(plain, vod + "/unknowncodec.flv", [](size_t, FlvTag& tag) {
            if (tag.type == kVideoTag)
                tag.body[0] = static_cast<uint8_t>((tag.body[0] & 0xF0) | 2);
        }));
    }
    static void MakeDamagedHls()
    {
        // The avcC of the init section with its SPS length far past the box.
        const std::string damaged = s_root + "/damagedavcc";
        ASSERT_EQ(std::system(("cp -r '" + s_root + "/avcfmp4' '" + damaged + "'").c_str()), 0);
        std::string init = ReadFile(damaged + "/init.mp4");
        const size_t avcc = init.find("avcC");
        ASSERT_NE(avcc, std::string::npos);
        init[avcc + 4 + 6] = '\xFF';
        init[avcc + 4 + 7] = '\xF0';
        WriteFile(damaged + "/init.mp4", init);
        // H.265 segments behind the H.264 init section.
        const std::string mixed = s_root + "/hevcbehindavc";
        ASSERT_EQ(std::system(("cp -r '" + s_root + "/hevcfmp4' '" + mixed + "' && cp '" + s_root +
                               "/avcfmp4/init.mp4' '" + mixed + "/init.mp4'")
                                  .c_str()),
                  0);
    }

    static std::string s_root;
    static NginxRtmpServer* s_server;
};

std::string Recordings::s_root;
NginxRtmpServer* Recordings::s_server = nullptr;
const ::testing::Environment* const g_recordings = ::testing::AddGlobalTestEnvironment(new Recordings);

// A source over RTMP (a file of nginx's vod) or HLS (a playlist under the served root).
struct Source
{
    const char* flv;      // or
    const char* playlist; // a folder's index.m3u8
};

int Open(CStreamMdl& registry, const Source& source)
{
    if (source.flv)
        return registry.open(Recordings::s_server->Url("vod", source.flv).c_str(), false, kNoKey, kNoKey, 0, 0);
    const std::string url = Recordings::s_server->HttpBase() + "/" + source.playlist + "/index.m3u8";
    return registry.OpenHLS(url.c_str(), -1, 0);
}

class DecodeFaults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Recordings::s_server, nullptr);
        output.SoundOff();
        events.RelayPlayerEvents();
    }
    // The texts of the port's event 9 that hold text.
    std::vector<PullEvents::Event> Told(int port, const std::string& text) const
    {
        std::vector<PullEvents::Event> told;
        for (const PullEvents::Event& event : events.Events())
            if (event.port == port && event.code == CORV_EVENT_DECODE_ERRORS &&
                event.text.find(text) != std::string::npos)
                told.push_back(event);
        return told;
    }

    CStreamMdl registry;
    PullEvents events{registry};
    PlayerOutput output;
};

// Bits flipped inside pictures: the damage the decoder reports is told with its count, at most
// once a second, and the recording plays to its end.
TEST_F(DecodeFaults, DamagedPicturesAreToldWithTheirCountAtMostOnceASecond)
{
    const int port = Open(registry, Source{"flipped.flv", nullptr});
    ASSERT_GT(port, 0);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 1, 60000));
    registry.close(port);
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);
    EXPECT_GT(output.Pictures().size(), 100u);
    const std::vector<PullEvents::Event> told = Told(port, "damaged or lost pictures");
    ASSERT_FALSE(told.empty());
    for (size_t i = 0; i < told.size(); ++i) {
        EXPECT_GE(std::atoi(told[i].text.c_str()), 1) << told[i].text;
        if (i > 0)
            EXPECT_GE(std::chrono::duration<double>(told[i].at - told[i - 1].at).count(), 0.9)
                << "event " << i << ": " << told[i].text;
    }
}

struct UndecodableCase
{
    const char* name;
    Source source;
    const char* why; // in the event 9 that says so
};

void PrintTo(const UndecodableCase& c, std::ostream* out)
{
    *out << c.name;
}

class Undecodable : public DecodeFaults, public ::testing::WithParamInterface<UndecodableCase>
{};

// Video that gives not one picture ends as a failure, told with why, never as a completed play.
TEST_P(Undecodable, EndsAsAFailureToldWithWhy)
{
    const int port = Open(registry, GetParam().source);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_STREAM_LOST, 1, 60000));
    registry.close(port);
    EXPECT_EQ(events.Count(port, CORV_EVENT_PLAY_COMPLETE), 0);
    EXPECT_TRUE(output.Pictures().empty());
    EXPECT_FALSE(Told(port, GetParam().why).empty());
}

constexpr const char* kEndedWithout = "ended without a picture: ";

// A seek into pictures that give nothing to show, after the pictures before it were shown: the
// new position ends as a failure told with why, not as a completed play.
TEST_F(DecodeFaults, ASeekIntoPicturesThatShowNothingEndsAsAFailure)
{
    const int port = Open(registry, Source{"fillerfrom3s.flv", nullptr});
    ASSERT_GT(port, 0);
    ASSERT_TRUE(output.WaitForPictures(25));
    const size_t shownAtSeek = output.Pictures().size();
    registry.seek(port, 4500);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_STREAM_LOST, 1, 60000));
    registry.close(port);
    EXPECT_EQ(events.Count(port, CORV_EVENT_PLAY_COMPLETE), 0);
    EXPECT_LE(output.Pictures().size(), shownAtSeek + 1);
    EXPECT_FALSE(Told(port, kEndedWithout).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Streams, Undecodable,
    ::testing::Values(UndecodableCase{"configurationRecordCut", {"cutrecord.flv", nullptr}, kEndedWithout},
                      UndecodableCase{"configurationRecordLengthsAbsurd", {"absurdrecord.flv", nullptr}, kEndedWithout},
                      UndecodableCase{"spsGarbled", {"garbledsps.flv", nullptr}, kEndedWithout},
                      UndecodableCase{"nalUnitLengthsInflated", {"inflatednal.flv", nullptr}, kEndedWithout},
                      UndecodableCase{"unknownVideoCodec", {"unknowncodec.flv", nullptr}, kEndedWithout},
                      // A block whose avcC cannot be read is skipped as one that cannot be
                      // demultiplexed; three in a row lose the recording.
                      UndecodableCase{"fmp4AvcCDamaged", {nullptr, "damagedavcc"}, "skipped"},
                      UndecodableCase{"h265SegmentsBehindAnH264Init", {nullptr, "hevcbehindavc"}, kEndedWithout}),
    [](const ::testing::TestParamInfo<UndecodableCase>& info) { return std::string(info.param.name); });

struct HealthyCase
{
    const char* name;
    Source source;
    int seek_ms; // after the first second shown; -1 for none
};

void PrintTo(const HealthyCase& c, std::ostream* out)
{
    *out << c.name;
}

class Healthy : public DecodeFaults, public ::testing::WithParamInterface<HealthyCase>
{};

// Healthy video raises no event 9: a start or a seek onto an open GOP's key picture (whose
// leading pictures reference the GOP before), H.265 RASL pictures there, pictures that pause.
TEST_P(Healthy, RaisesNothing)
{
    const HealthyCase& c = GetParam();
    const int port = Open(registry, c.source);
    ASSERT_GT(port, 0);
    if (c.seek_ms >= 0) {
        ASSERT_TRUE(output.WaitForPictures(25));
        registry.seek(port, c.seek_ms);
    }
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 1, 60000));
    registry.close(port);
    EXPECT_EQ(events.Count(port, CORV_EVENT_DECODE_ERRORS), 0);
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);
    EXPECT_GT(output.Pictures().size(), 25u);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, Healthy,
    ::testing::Values(HealthyCase{"plain", {"plain.flv", nullptr}, -1},
                      HealthyCase{"seekBetweenKeyPictures", {"plain.flv", nullptr}, 3500},
                      HealthyCase{"openGop", {"opengop.flv", nullptr}, -1},
                      HealthyCase{"openGopSeekOntoALeadingPicture", {"opengop.flv", nullptr}, 2000},
                      HealthyCase{"openGopSeekPastAKeyPicture", {"opengop.flv", nullptr}, 4100},
                      HealthyCase{"picturesThatPause", {"pausing.flv", nullptr}, -1},
                      HealthyCase{"hlsOpenGop", {nullptr, "avcopen"}, -1},
                      HealthyCase{"hlsRaslPicturesSeek", {nullptr, "hevcopen"}, 4100}),
    [](const ::testing::TestParamInfo<HealthyCase>& info) { return std::string(info.param.name); });

} // namespace
