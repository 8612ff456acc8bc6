// Opening HLS recordings from nginx over HTTPS: variant choice, keys, initialisation segment,
// timeline, and the playlists that are refused.
#include "CHlsClient.h"
#include "CloudSimProcess.h"
#include "CorvAes.h"
#include "FfmpegProgram.h"
#include "HttpsFileServer.h"
#include "NginxRtmpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const char kThreeSegments[] = "#EXTM3U\n#EXT-X-TARGETDURATION:3\n#EXTINF:2.0,\na.ts\n#EXTINF:2.5,\nb.ts\n"
                              "#EXTINF:3.0,\nc.ts\n#EXT-X-ENDLIST\n";

class HlsClientTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/corvhlsclient-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_root = pattern;
        mkdir((s_root + "/low").c_str(), 0755);
        mkdir((s_root + "/high").c_str(), 0755);
        Write("master.m3u8", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\nlow/index.m3u8\n"
                             "#EXT-X-STREAM-INF:BANDWIDTH=1200000\n/high/index.m3u8\n");
        Write("tie.m3u8", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\nlow/index.m3u8\n"
                          "#EXT-X-STREAM-INF:BANDWIDTH=800000\n/high/index.m3u8\n");
        Write("low/index.m3u8", "#EXTM3U\n#EXTINF:1.0,\nlow.ts\n");
        Write("high/index.m3u8", kThreeSegments);
        Write("nested.m3u8", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nmaster.m3u8\n");
        Write("drm.m3u8", "#EXTM3U\n#EXT-X-KEY:METHOD=SAMPLE-AES,URI=\"skd://k\",KEYFORMAT=\"com.apple."
                          "streamingkeydelivery\"\n#EXTINF:2.0,\na.ts\n");
        Write("sample-aes.m3u8", "#EXTM3U\n#EXT-X-KEY:METHOD=SAMPLE-AES,URI=\"k.key\"\n#EXTINF:2.0,\na.ts\n");
        Write("aes.m3u8", "#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:3\n#EXT-X-KEY:METHOD=AES-128,URI=\"k.key\"\n"
                          "#EXTINF:2.0,\na.ts\n");
        Write("k.key", "0123456789abcdef");
        Write("fmp4.m3u8", "#EXTM3U\n#EXT-X-MAP:URI=\"init.mp4\"\n#EXTINF:2.0,\ns0.m4s\n");
        Write("init.mp4", std::string(100, 'i'));
        Write("page.html", "<html></html>");
        s_server = NewHttpsFileServer(s_root);
        ASSERT_TRUE(s_server->Start()) << s_server->ErrorText();
        const std::string ini = s_root + "/Corvane.ini";
        std::ofstream(ini) << "CaFile=" << CloudSimProcess::PkiFolder() << "/ca.pem\n";
        setenv("CORVANE_INI", ini.c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
        std::system(("rm -rf '" + s_root + "'").c_str());
    }
    static void Write(const std::string& name, const std::string& text) { std::ofstream(s_root + "/" + name) << text; }
    static std::string Url(const std::string& name) { return s_server->HttpsBase() + "/" + name; }

    static std::string s_root;
    static NginxRtmpServer* s_server;
};

std::string HlsClientTest::s_root;
NginxRtmpServer* HlsClientTest::s_server = nullptr;

TEST_F(HlsClientTest, MasterPlaysTheGreatestBandwidth)
{
    CHlsClient client;
    ASSERT_EQ(client.Open(Url("master.m3u8?token=1")), 0);
    ASSERT_NE(client.MediaPlaylist(), nullptr);
    EXPECT_EQ(client.MediaPlaylist()->url, Url("high/index.m3u8"));
    EXPECT_EQ(client.MediaPlaylist()->bandwidth, 1200000u);
    ASSERT_EQ(client.MediaPlaylist()->segments.size(), 3u);
    EXPECT_EQ(client.MediaPlaylist()->segments[2].url, Url("high/index.m3u8/../c.ts"));
    EXPECT_EQ(client.Timeline().starts_ms, (std::vector<int64_t>{0, 2000, 4500}));
    EXPECT_EQ(client.GetDuration(), 7500);
}

TEST_F(HlsClientTest, TiePlaysTheFirstRelativeToTheMasterWithoutItsQuery)
{
    CHlsClient client;
    ASSERT_EQ(client.Open(Url("tie.m3u8?token=1")), 0);
    EXPECT_EQ(client.MediaPlaylist()->url, Url("tie.m3u8/../low/index.m3u8"));
    EXPECT_EQ(client.GetDuration(), 1000);
}

TEST_F(HlsClientTest, AesKeyIsNamedAndFmp4InitSegmentKept)
{
    CHlsClient aes;
    ASSERT_EQ(aes.Open(Url("aes.m3u8")), 0);
    EXPECT_EQ(aes.MediaPlaylist()->keyUrls, std::vector<std::string>{Url("aes.m3u8/../k.key")});
    EXPECT_EQ(aes.MediaPlaylist()->segments[0].key, 0);
    EXPECT_EQ(aes.MediaPlaylist()->segments[0].iv[15], 3);
    CHlsClient fmp4;
    ASSERT_EQ(fmp4.Open(Url("fmp4.m3u8")), 0);
    EXPECT_EQ(fmp4.InitSegment(), std::string(100, 'i'));
}

class HlsClientRefuses : public HlsClientTest, public ::testing::WithParamInterface<const char*>
{};

TEST_P(HlsClientRefuses, NoPlaylistIsKept)
{
    CHlsClient client;
    EXPECT_EQ(client.Open(Url(GetParam())), -1);
    EXPECT_EQ(client.MediaPlaylist(), nullptr);
    EXPECT_EQ(client.GetDuration(), 0);
}

INSTANTIATE_TEST_SUITE_P(Playlists, HlsClientRefuses,
                         ::testing::Values("drm.m3u8", "sample-aes.m3u8", "nested.m3u8", "missing.m3u8", "page.html"));

TEST_F(HlsClientTest, OverlongUrlIsRefused)
{
    CHlsClient client;
    EXPECT_EQ(client.Open(Url("high/index.m3u8?" + std::string(2100, 'q'))), -1);
}

// The sound frames ffmpeg reads from a transport stream segment ahead of its first picture.
size_t SoundFramesAheadOfPictures(const std::string& segment)
{
    const std::string types = FfmpegProgram::Run("ffprobe -v error -show_entries packet=codec_type -of csv=p=0 " +
                                                 FfmpegProgram::Quoted(segment));
    size_t frames = 0;
    for (size_t at = types.find("audio"); at < types.find("video"); at = types.find("audio", at + 1))
        ++frames;
    return frames;
}

// The sound frames of a segment that start before its first picture, to the millisecond.
size_t SoundFramesBeforePictures(const std::string& segment)
{
    const std::vector<FfmpegProgram::Packet> pictures = FfmpegProgram::Packets(segment, "v:0");
    const std::vector<FfmpegProgram::Packet> sounds = FfmpegProgram::Packets(segment, "a:0");
    return pictures.empty()
               ? sounds.size()
               : static_cast<size_t>(std::count_if(sounds.begin(), sounds.end(), [&](const auto& sound) {
                     return std::llround(sound.time_s * 1000) < std::llround(pictures.front().time_s * 1000);
                 }));
}

// A transport stream hands a picture out only when the next begins, so ffmpeg reads sound ahead
// of a block's first picture that is heard after it: the blocks are fed in the order of their
// times, each from a key picture, whether played one after the other (the sound kept, as
// HlsSoundAcrossBlocks counts) or from a seek into the held block or another one.
TEST_F(HlsClientTest, ASeekStartsAtAKeyPictureWhereContinuousPlayKeptTheSoundAheadOfIt)
{
    mkdir((s_root + "/six").c_str(), 0755);
    ASSERT_EQ(FfmpegProgram::Make("-f lavfi -i testsrc2=size=320x240:rate=15 -f lavfi -i "
                                  "sine=frequency=440:beep_factor=3:sample_rate=44100 -t 9 "
                                  "-c:v libx264 -preset ultrafast -g 30 -pix_fmt yuv420p -c:a aac -ac 6 -b:a 384k "
                                  "-f hls -hls_time 2 -hls_playlist_type vod -hls_segment_filename " +
                                  FfmpegProgram::Quoted(s_root + "/six/s%d.ts") + " " +
                                  FfmpegProgram::Quoted(s_root + "/six/index.m3u8")),
              "");
    ASSERT_GT(SoundFramesAheadOfPictures(s_root + "/six/s2.ts"), 0u);
    std::vector<bool> firstIsKeyPicture; // of each feeding
    bool feedingStarts = true;
    CHlsClient client([&](Corv_Play_Frame* frame) {
        if (feedingStarts)
            firstIsKeyPicture.push_back(frame->isVideo && frame->keyFrame);
        feedingStarts = false;
        return 0;
    });
    ASSERT_EQ(client.Open(Url("six/index.m3u8")), 0);
    const auto play = [&] {
        feedingStarts = true;
        if (client.TakeSeekInBlock())
            client.PlayFrames();
        else
            client.PlaySegment(client.CurrentSegment());
    };
    play();
    client.NextSegment();
    play();
    client.NextSegment();
    play(); // block 2 goes on from block 1: its sound read ahead is fed after its first picture
    ASSERT_EQ(client.Seek(client.Timeline().starts_ms[2]), 0);
    ASSERT_EQ(client.HeldFrames() > 0 && client.CurrentSegment() == 2, true);
    play(); // the held block again
    ASSERT_EQ(client.Seek(client.Timeline().starts_ms[3] + 100), 0);
    play();
    EXPECT_EQ(firstIsKeyPicture, (std::vector<bool>{true, true, true, true, true}));
}

struct SoundShape
{
    const char* name;
    int rate;
    int channels;
    const char* bitrate;
    int pictureRate;
    bool soundAheadOfPictures; // read ahead of the pictures in the blocks after the first
};

void PrintTo(const SoundShape& shape, std::ostream* out)
{
    *out << shape.name;
}

// The sound of blocks fed one after the other equals ffmpeg's decode of the whole playlist,
// sample for sample: no block starts with a gap where its first frame lost the one before it,
// and none loses the sound ffmpeg's muxer puts ahead of its first picture (at some shapes of
// six-channel sound) but heard after it; only the first block starts at its first picture.
class HlsSoundAcrossBlocks : public ::testing::TestWithParam<SoundShape>
{};

TEST_P(HlsSoundAcrossBlocks, EqualsTheContinuousDecode)
{
    const SoundShape& shape = GetParam();
    char pattern[] = "/tmp/corvhlssound-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string playlist = folder + "/sound.m3u8";
    const std::string made =
        FfmpegProgram::Make("-f lavfi -i testsrc2=size=320x240:rate=" + std::to_string(shape.pictureRate) +
                            " -f lavfi -i sine=frequency=440:beep_factor=3:sample_rate=" + std::to_string(shape.rate) +
                            " -t 9 -c:v libx264 -preset ultrafast -g " + std::to_string(2 * shape.pictureRate) +
                            " -pix_fmt yuv420p -c:a aac -ac " + std::to_string(shape.channels) + " -b:a " +
                            shape.bitrate + " -f hls -hls_time 2 -hls_playlist_type vod -hls_segment_filename " +
                            FfmpegProgram::Quoted(folder + "/s%d.ts") + " " + FfmpegProgram::Quoted(playlist));
    ASSERT_EQ(made, "");
    std::string reference =
        FfmpegProgram::Run("ffmpeg -v error -i " + FfmpegProgram::Quoted(playlist) + " -map 0:a -f s16le -");
    // The first block's sound that starts before its first picture (the encoder's priming) is
    // not played: 1024 samples a frame.
    const size_t leading_bytes = SoundFramesBeforePictures(folder + "/s0.ts") * 1024 * 2 * shape.channels;
    EXPECT_GT(leading_bytes, 0u);
    reference.erase(0, std::min(reference.size(), leading_bytes));
    size_t aheadOfPictures = 0; // sound frames the later blocks put ahead of their first picture

    std::string pcm;
    CHlsClient client([&pcm](Corv_Play_Frame* frame) {
        if (!frame->isVideo)
            pcm.append(reinterpret_cast<const char*>(frame->data), static_cast<size_t>(frame->size));
        return 0;
    });
    int blocks = 0;
    for (;; ++blocks) {
        std::ifstream file(folder + "/s" + std::to_string(blocks) + ".ts", std::ios::binary);
        if (!file)
            break;
        const std::string block((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (blocks > 0)
            aheadOfPictures += SoundFramesAheadOfPictures(folder + "/s" + std::to_string(blocks) + ".ts");
        ASSERT_EQ(client.HandleHlsData(reinterpret_cast<const uint8_t*>(block.data()), static_cast<int>(block.size())),
                  0);
    }
    std::system(("rm -rf '" + folder + "'").c_str());
    ASSERT_GE(blocks, 4);
    EXPECT_EQ(aheadOfPictures > 0, shape.soundAheadOfPictures);
    ASSERT_EQ(pcm.size(), reference.size());
    const auto* got = reinterpret_cast<const int16_t*>(pcm.data());
    const auto* want = reinterpret_cast<const int16_t*>(reference.data());
    size_t differing = 0;
    size_t first = 0;
    for (size_t i = 0; i < pcm.size() / 2; ++i) {
        if (std::abs(got[i] - want[i]) > 1 && differing++ == 0)
            first = i;
    }
    EXPECT_EQ(differing, 0u) << "first at sample " << first;
}

INSTANTIATE_TEST_SUITE_P(Shapes, HlsSoundAcrossBlocks,
                         ::testing::Values(SoundShape{"mono8k", 8000, 1, "24k", 25, false},
                                           SoundShape{"mono16k", 16000, 1, "32k", 25, false},
                                           SoundShape{"mono44k", 44100, 1, "64k", 25, false},
                                           SoundShape{"stereo48k128k", 48000, 2, "128k", 25, false},
                                           SoundShape{"sixChannels48k384k", 48000, 6, "384k", 25, false},
                                           SoundShape{"sixChannels44k384kAt15", 44100, 6, "384k", 15, true},
                                           SoundShape{"sixChannels48k512k", 48000, 6, "512k", 25, false}),
                         [](const ::testing::TestParamInfo<SoundShape>& info) { return std::string(info.param.name); });

TEST(HlsBlockCipher, BlockDecryptsToTheClearSegment)
{
    const uint8_t* key = reinterpret_cast<const uint8_t*>("0123456789abcdef");
    uint8_t iv[16] = {};
    iv[15] = 5;
    std::string clear(188 * 7, '\0');
    for (size_t i = 0; i < clear.size(); ++i)
        clear[i] = static_cast<char>(i * 31);
    std::string data = clear + std::string(12, '\x0c'); // PKCS#7 up to whole blocks
    ASSERT_TRUE(CorvAesCbcEncrypt(key, iv, reinterpret_cast<uint8_t*>(data.data()), data.size()));
    std::string truncated = data.substr(0, data.size() - 5);
    EXPECT_TRUE(CHlsClient::DecryptBlock(key, iv, data));
    EXPECT_EQ(data, clear);
    EXPECT_FALSE(CHlsClient::DecryptBlock(key, iv, truncated));
    std::string empty;
    EXPECT_FALSE(CHlsClient::DecryptBlock(key, iv, empty));
}

} // namespace
