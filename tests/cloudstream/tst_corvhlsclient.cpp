// Opening HLS recordings from nginx over HTTPS: variant choice, keys, initialisation segment,
// timeline, and the playlists that are refused.
#include "CHlsClient.h"
#include "CloudSimProcess.h"
#include "CorvAes.h"
#include "FfmpegProgram.h"
#include "NginxRtmpServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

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
        const std::string& pki = CloudSimProcess::PkiFolder();
        s_server = new NginxRtmpServer;
        s_server->ServeFiles(s_root, pki + "/server.pem", pki + "/server.key");
        ASSERT_TRUE(s_server->Start()) << s_server->ErrorText();
        const std::string ini = s_root + "/Corvane.ini";
        std::ofstream(ini) << "CaFile=" << pki << "/ca.pem\n";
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
    EXPECT_EQ(client.Timeline().starts_ms, (std::vector<int32_t>{0, 2000, 4500}));
    EXPECT_EQ(client.GetDuration(), 7500);
}

TEST_F(HlsClientTest, TiePlaysTheFirstRelativeToTheMasterWithoutItsQuery)
{
    CHlsClient client;
    ASSERT_EQ(client.Open(Url("tie.m3u8?token=1")), 0);
    EXPECT_EQ(client.MediaPlaylist()->url, Url("tie.m3u8/../low/index.m3u8"));
    EXPECT_EQ(client.GetDuration(), 1000);
}

TEST_F(HlsClientTest, AesKeyIsFetchedAndFmp4InitSegmentKept)
{
    CHlsClient aes;
    ASSERT_EQ(aes.Open(Url("aes.m3u8")), 0);
    EXPECT_EQ(std::memcmp(aes.MediaPlaylist()->segments[0].key, "0123456789abcdef", 16), 0);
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

// The sound of blocks fed one after the other equals ffmpeg's decode of the whole playlist,
// sample for sample: no block starts with a gap where its first frame lost the one before it.
class HlsSoundAcrossBlocks : public ::testing::TestWithParam<int>
{};

TEST_P(HlsSoundAcrossBlocks, EqualsTheContinuousDecode)
{
    const int rate = GetParam();
    char pattern[] = "/tmp/corvhlssound-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string playlist = folder + "/sound.m3u8";
    const std::string made = FfmpegProgram::Make(
        "-f lavfi -i testsrc2=size=160x120:rate=25 -f lavfi -i sine=frequency=440:beep_factor=3:sample_rate=" +
        std::to_string(rate) +
        " -t 9 -c:v libx264 -preset ultrafast -g 50 -pix_fmt yuv420p -c:a aac -ac 1 -f hls "
        "-hls_time 2 -hls_playlist_type vod -hls_segment_filename " +
        FfmpegProgram::Quoted(folder + "/s%d.ts") + " " + FfmpegProgram::Quoted(playlist));
    ASSERT_EQ(made, "");
    const std::string reference =
        FfmpegProgram::Run("ffmpeg -v error -i " + FfmpegProgram::Quoted(playlist) + " -map 0:a -f s16le -");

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
        ASSERT_EQ(client.HandleHlsData(reinterpret_cast<const uint8_t*>(block.data()), static_cast<int>(block.size())),
                  0);
    }
    std::system(("rm -rf '" + folder + "'").c_str());
    ASSERT_GE(blocks, 4);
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

INSTANTIATE_TEST_SUITE_P(Rates, HlsSoundAcrossBlocks, ::testing::Values(8000, 16000, 44100, 48000));

TEST(HlsBlockCipher, BlockDecryptsToTheClearSegment)
{
    HlsSegment segment;
    std::memcpy(segment.key, "0123456789abcdef", 16);
    segment.iv[15] = 5;
    std::string clear(188 * 7, '\0');
    for (size_t i = 0; i < clear.size(); ++i)
        clear[i] = static_cast<char>(i * 31);
    std::string data = clear + std::string(12, '\x0c'); // PKCS#7 up to whole blocks
    ASSERT_TRUE(CorvAesCbcEncrypt(segment.key, segment.iv, reinterpret_cast<uint8_t*>(data.data()), data.size()));
    std::string truncated = data.substr(0, data.size() - 5);
    EXPECT_TRUE(CHlsClient::DecryptBlock(segment, data));
    EXPECT_EQ(data, clear);
    EXPECT_FALSE(CHlsClient::DecryptBlock(segment, truncated));
    std::string empty;
    EXPECT_FALSE(CHlsClient::DecryptBlock(segment, empty));
}

} // namespace
