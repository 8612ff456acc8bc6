// HLS downloads from nginx on loopback, over HTTP and over HTTPS verified with the test CA.
#include "CloudSimProcess.h"
#include "HlsDownload.h"
#include "HttpsFileServer.h"
#include "NginxRtmpServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Runs HlsDownload against small files served from a temporary folder and checks both the byte
// count it returns and the body it leaves. The folder and the server are shared by the whole
// suite, while SetUp writes the ini again before each test, so a test that names another CA leaves
// nothing behind for the next. A refused download shows as 0.
class HlsDownloadTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/corvhlsdl-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // mkdtemp has replaced the X's in pattern with the folder's real name by now.
        s_root = pattern;
        std::ofstream(s_root + "/index.m3u8") << "#EXTM3U\n#EXTINF:2.0,\na.ts\n";
        std::ofstream(s_root + "/big.bin") << std::string(5000, 'b');
        std::ofstream(s_root + "/short.key") << "0123456789";
        std::ofstream(s_root + "/long.key") << "0123456789abcdefXYZ";
        s_server = NewHttpsFileServer(s_root);
        ASSERT_TRUE(s_server->Start()) << s_server->ErrorText();
    }
    static void TearDownTestSuite()
    {
        // The server goes before the folder it serves from.
        delete s_server;
        s_server = nullptr;
        std::system(("rm -rf '" + s_root + "'").c_str());
    }
    // Truncates the ini, so it holds one CaFile line; the tests count on the next download in this
    // process reading it.
    static void UseCa(const std::string& caFile)
    {
        const std::string ini = s_root + "/Corvane.ini";
        std::ofstream(ini) << "CaFile=" << caFile << "\n";
        setenv("CORVANE_INI", ini.c_str(), 1);
    }
    void SetUp() override { UseCa(CloudSimProcess::PkiFolder() + "/ca.pem"); }

    static std::string s_root;
    static NginxRtmpServer* s_server;
};

std::string HlsDownloadTest::s_root;
NginxRtmpServer* HlsDownloadTest::s_server = nullptr;

TEST_F(HlsDownloadTest, PlaylistOverHttpAndVerifiedHttps)
{
    for (const std::string& base : {s_server->HttpBase(), s_server->HttpsBase()}) {
        const std::string expected = "#EXTM3U\n#EXTINF:2.0,\na.ts\n";
        std::string body;
        EXPECT_EQ(HlsDownload(base + "/index.m3u8", HlsDownloadMode::Text, kHlsPlaylistCap_bytes, body),
                  expected.size())
            << base;
        EXPECT_EQ(body, expected);
    }
}

TEST_F(HlsDownloadTest, UnknownCaIsRefused)
{
    UseCa(CloudSimProcess::PkiFolder() + "/other-ca.pem");
    // Filled beforehand, so the check below shows that a refused download also clears what the
    // caller had.
    std::string body = "old";
    EXPECT_EQ(HlsDownload(s_server->HttpsBase() + "/index.m3u8", HlsDownloadMode::Text, kHlsPlaylistCap_bytes, body),
              0u);
    EXPECT_TRUE(body.empty());
}

struct FailCase
{
    const char* path;
    HlsDownloadMode mode;
    size_t cap_bytes;
};

class HlsDownloadFails : public HlsDownloadTest, public ::testing::WithParamInterface<FailCase>
{
};

TEST_P(HlsDownloadFails, GivesNothing)
{
    std::string body;
    EXPECT_EQ(HlsDownload(s_server->HttpBase() + GetParam().path, GetParam().mode, GetParam().cap_bytes, body), 0u);
    EXPECT_TRUE(body.empty());
}

// The 5000 bytes of big.bin exceed the cap of 4096. short.key has 10 bytes, far under its cap, so
// it is refused for being less than a 16-byte key.
INSTANTIATE_TEST_SUITE_P(Cases, HlsDownloadFails,
                         ::testing::Values(FailCase{"/missing.ts", HlsDownloadMode::Binary, kHlsSegmentCap_bytes},
                                           FailCase{"/big.bin", HlsDownloadMode::Binary, 4096},
                                           FailCase{"/short.key", HlsDownloadMode::Key, kHlsPlaylistCap_bytes}));

TEST_F(HlsDownloadTest, KeyIsTheFirstSixteenBytesAndOnlyHttpIsFetched)
{
    std::string body;
    // The URL has to end at the CR for the file to be found; of its 19 bytes the last three, XYZ,
    // are dropped.
    EXPECT_EQ(HlsDownload(s_server->HttpsBase() + "/long.key\r\nignored", HlsDownloadMode::Key,
                          kHlsPlaylistCap_bytes, body),
              16u);
    EXPECT_EQ(body, "0123456789abcdef");
    // The file exists and is long enough for a key, so the 0 comes from the scheme.
    EXPECT_EQ(HlsDownload("file://" + s_root + "/long.key", HlsDownloadMode::Key, kHlsPlaylistCap_bytes, body), 0u);
    std::string big;
    // A body of exactly the cap still passes.
    EXPECT_EQ(HlsDownload(s_server->HttpBase() + "/big.bin", HlsDownloadMode::Binary, 5000, big), 5000u);
}

} // namespace
