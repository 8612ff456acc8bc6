// HLS playlist text: the check, link resolution, variant choice, keys and IVs, and the timeline.
#include "HlsPlaylist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

const char kBase[] = "https://127.0.0.1:8443/vod/cam1/index.m3u8?token=abc";

struct ResolveCase
{
    const char* link;
    const char* expected;
};

class HlsResolve : public ::testing::TestWithParam<ResolveCase>
{
};

TEST_P(HlsResolve, LinkBecomesTheFetchedUrl)
{
    EXPECT_EQ(HlsResolveUrl(kBase, GetParam().link), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Links, HlsResolve,
    ::testing::Values(ResolveCase{"seg0.ts", "https://127.0.0.1:8443/vod/cam1/index.m3u8/../seg0.ts"},
                      ResolveCase{"/other/seg0.ts", "https://127.0.0.1:8443/other/seg0.ts"},
                      ResolveCase{"http://127.0.0.1:9000/a.ts", "http://127.0.0.1:9000/a.ts"}));

TEST(HlsResolveLimits, OverlongResultIsRefused)
{
    EXPECT_TRUE(HlsResolveUrl(kBase, std::string(3000, 'a')).empty());
    EXPECT_TRUE(HlsResolveUrl("no-scheme", "seg.ts").empty());
}

struct KindCase
{
    const char* text;
    HlsPlaylistKind kind;
};

class HlsCheck : public ::testing::TestWithParam<KindCase>
{
};

TEST_P(HlsCheck, PlaylistKind)
{
    EXPECT_EQ(HlsCheckPlaylist(GetParam().text), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HlsCheck,
    ::testing::Values(KindCase{"<html>", HlsPlaylistKind::Invalid},
                      KindCase{"#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nv.m3u8\n", HlsPlaylistKind::Master},
                      KindCase{"#EXTM3U\n#EXTINF:2.0,\ns.ts\n", HlsPlaylistKind::Media},
                      KindCase{"#EXTM3U\n#EXT-X-KEY:METHOD=SAMPLE-AES,URI=\"skd://k\",KEYFORMAT=\"com.apple."
                               "streamingkeydelivery\"\n#EXTINF:2.0,\ns.ts\n",
                               HlsPlaylistKind::Protected},
                      KindCase{"#EXTM3U\n#EXT-X-KEY:METHOD=SAMPLE-AES,URI=\"k.key\"\n#EXTINF:2.0,\ns.ts\n",
                               HlsPlaylistKind::Protected}));

struct VariantCase
{
    const char* text;
    int chosen;
    const char* url;
};

class HlsVariants : public ::testing::TestWithParam<VariantCase>
{
};

TEST_P(HlsVariants, GreatestBandwidthFirstOnTie)
{
    const std::vector<HlsVariant> variants = HlsMasterVariants(GetParam().text, kBase);
    const int chosen = HlsChooseVariant(variants);
    ASSERT_EQ(chosen, GetParam().chosen);
    if (chosen >= 0)
        EXPECT_EQ(variants[static_cast<size_t>(chosen)].url, GetParam().url);
}

INSTANTIATE_TEST_SUITE_P(
    Masters, HlsVariants,
    ::testing::Values(VariantCase{"#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\nlow.m3u8\n"
                                  "#EXT-X-STREAM-INF:BANDWIDTH=1200000\nhigh.m3u8\n",
                                  1, "https://127.0.0.1:8443/vod/cam1/index.m3u8/../high.m3u8"},
                      VariantCase{"#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\r\n/a/first.m3u8\r\n"
                                  "#EXT-X-STREAM-INF:BANDWIDTH=800000\r\n/a/second.m3u8\r\n",
                                  0, "https://127.0.0.1:8443/a/first.m3u8"},
                      VariantCase{"#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n", -1, ""}));

struct KeyServer
{
    std::map<std::string, std::string> keys;
    std::vector<std::string> asked;
    HlsKeyFetcher Fetcher()
    {
        return [this](const std::string& url, uint8_t key[16]) {
            asked.push_back(url);
            const auto found = keys.find(url);
            if (found == keys.end())
                return false;
            std::memcpy(key, found->second.data(), 16);
            return true;
        };
    }
};

HlsPlaylist Parse(const std::string& text, KeyServer& server, bool* ok = nullptr)
{
    HlsPlaylist playlist;
    playlist.url = "http://127.0.0.1:8080/rec/index.m3u8";
    const bool parsed = HlsParseMediaPlaylist(text, playlist, server.Fetcher());
    if (ok)
        *ok = parsed;
    return playlist;
}

TEST(HlsMediaPlaylist, ExtinfDurationsGiveStartsTotalAndSeekBlocks)
{
    KeyServer server;
    const HlsPlaylist playlist =
        Parse("#EXTM3U\n#EXT-X-TARGETDURATION:3\n#EXTINF:2.0,\na.ts\n#EXTINF:2.5,title\nb.ts\n#EXTINF:3.0,\nc.ts\n"
              "#EXT-X-ENDLIST\n",
              server);
    ASSERT_EQ(playlist.segments.size(), 3u);
    EXPECT_FALSE(playlist.encrypted);
    const HlsTimeline timeline = HlsSegmentTimeline(playlist.segments);
    EXPECT_EQ(timeline.starts_ms, (std::vector<int32_t>{0, 2000, 4500}));
    EXPECT_EQ(timeline.total_ms, 7500);
    EXPECT_EQ(HlsSeekSegment(timeline, 4500), 2);
    EXPECT_EQ(HlsSeekSegment(timeline, 4499), 1);
    EXPECT_EQ(HlsSeekSegment(timeline, 0), 0);
    EXPECT_EQ(HlsSeekSegment(timeline, 7499), 2);
    EXPECT_EQ(HlsSeekSegment(timeline, 7500), -1);
    EXPECT_EQ(HlsSeekSegment(timeline, -1), -1);
}

// How far a segment's own duration may lie off its #EXTINF: half a unit of the last digit given.
TEST(HlsMediaPlaylist, ExtinfRoundingFollowsItsDigits)
{
    KeyServer server;
    const HlsPlaylist playlist = Parse("#EXTM3U\n#EXTINF:2,\na.ts\n#EXTINF:2.0,title\nb.ts\n#EXTINF:1.960000,\nc.ts\n"
                                       "#EXTINF:2.002\nd.ts\n#EXT-X-ENDLIST\n",
                                       server);
    std::vector<float> rounding_s;
    for (const HlsSegment& segment : playlist.segments)
        rounding_s.push_back(segment.durationRounding_s);
    ASSERT_EQ(rounding_s.size(), 4u);
    EXPECT_FLOAT_EQ(rounding_s[0], 0.5f);
    EXPECT_FLOAT_EQ(rounding_s[1], 0.05f);
    EXPECT_FLOAT_EQ(rounding_s[2], 0.0000005f);
    EXPECT_FLOAT_EQ(rounding_s[3], 0.0005f);
}

// Segments after the same number of discontinuity tags share one encode's stamps; the
// sequence tag of the tag's name is not one.
TEST(HlsMediaPlaylist, DiscontinuitiesAreCountedForEachSegment)
{
    KeyServer server;
    const HlsPlaylist playlist = Parse("#EXTM3U\n#EXT-X-DISCONTINUITY-SEQUENCE:4\n#EXTINF:2,\na.ts\n"
                                       "#EXT-X-DISCONTINUITY\n#EXTINF:2,\nb.ts\n#EXTINF:2,\nc.ts\n"
                                       "#EXT-X-DISCONTINUITY\n#EXTINF:2,\nd.ts\n#EXT-X-ENDLIST\n",
                                       server);
    std::vector<int32_t> discontinuities;
    for (const HlsSegment& segment : playlist.segments)
        discontinuities.push_back(segment.discontinuity);
    EXPECT_EQ(discontinuities, (std::vector<int32_t>{0, 1, 1, 2}));
}

TEST(HlsMediaPlaylist, AesWithoutIvUsesTheMediaSequence)
{
    KeyServer server;
    server.keys["http://127.0.0.1:8080/rec/index.m3u8/../k.key"] = "0123456789abcdef";
    const HlsPlaylist playlist = Parse("#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:7\n#EXT-X-KEY:METHOD=AES-128,URI=\"k.key\"\n"
                                       "#EXTINF:2.0,\na.ts\n#EXTINF:2.0,\nb.ts\n",
                                       server);
    ASSERT_EQ(playlist.segments.size(), 2u);
    EXPECT_TRUE(playlist.encrypted);
    EXPECT_EQ(playlist.method, 1);
    for (int i = 0; i < 2; ++i) {
        const HlsSegment& segment = playlist.segments[static_cast<size_t>(i)];
        EXPECT_EQ(segment.sequence, 7 + i);
        EXPECT_EQ(std::memcmp(segment.key, "0123456789abcdef", 16), 0);
        uint8_t iv[16] = {};
        iv[15] = static_cast<uint8_t>(7 + i);
        EXPECT_EQ(std::memcmp(segment.iv, iv, 16), 0);
    }
}

class HlsIvCase : public ::testing::TestWithParam<const char*>
{
};

TEST_P(HlsIvCase, IvIsReadInEitherCase)
{
    KeyServer server;
    server.keys["http://127.0.0.1:8080/keys/k.key"] = "fedcba9876543210";
    const HlsPlaylist playlist = Parse(std::string("#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"/keys/k.key\",IV=") +
                                           GetParam() + "\n#EXTINF:2.0,\na.ts\n",
                                       server);
    ASSERT_EQ(playlist.segments.size(), 1u);
    const uint8_t expected[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                  0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_EQ(std::memcmp(playlist.segments[0].iv, expected, 16), 0);
    EXPECT_EQ(std::memcmp(playlist.segments[0].key, "fedcba9876543210", 16), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, HlsIvCase,
                         ::testing::Values("0x00112233445566778899AABBCCDDEEFF", "0x00112233445566778899aabbccddeeff"));

TEST(HlsMediaPlaylist, FailedKeyLeavesThePreviousKeyInForce)
{
    KeyServer server;
    server.keys["http://127.0.0.1:8080/rec/index.m3u8/../one.key"] = "1111111111111111";
    const HlsPlaylist playlist =
        Parse("#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"one.key\"\n#EXTINF:2.0,\na.ts\n"
              "#EXT-X-KEY:METHOD=AES-128,URI=\"missing.key\"\n#EXTINF:2.0,\nb.ts\n",
              server);
    ASSERT_EQ(playlist.segments.size(), 2u);
    EXPECT_EQ(server.asked.size(), 2u);
    EXPECT_EQ(std::memcmp(playlist.segments[1].key, "1111111111111111", 16), 0);
}

TEST(HlsMediaPlaylist, MapUriIsKept)
{
    KeyServer server;
    const HlsPlaylist playlist =
        Parse("#EXTM3U\n#EXT-X-MAP:URI=\"init.mp4\"\n#EXTINF:2.0,\nseg0.m4s\n#EXTINF:2.0,\nseg1.m4s\n", server);
    EXPECT_EQ(playlist.mapUri, "init.mp4");
    EXPECT_EQ(playlist.segments.size(), 2u);
}

// An encode of another format after a discontinuity comes with its own section: each segment
// keeps the one in force where it stands.
TEST(HlsMediaPlaylist, EachSegmentHasTheMapInForce)
{
    KeyServer server;
    const HlsPlaylist playlist =
        Parse("#EXTM3U\n#EXTINF:1.0,\nbare.ts\n#EXT-X-MAP:URI=\"a.mp4\"\n#EXTINF:2.0,\na0.m4s\n#EXTINF:2.0,\na1.m4s\n"
              "#EXT-X-DISCONTINUITY\n#EXT-X-MAP:URI=\"/b.mp4\"\n#EXTINF:2.0,\nb0.m4s\n",
              server);
    ASSERT_EQ(playlist.segments.size(), 4u);
    EXPECT_EQ(playlist.segments[0].mapUrl, "");
    EXPECT_EQ(playlist.segments[1].mapUrl, "http://127.0.0.1:8080/rec/index.m3u8/../a.mp4");
    EXPECT_EQ(playlist.segments[2].mapUrl, playlist.segments[1].mapUrl);
    EXPECT_EQ(playlist.segments[3].mapUrl, "http://127.0.0.1:8080/b.mp4");
}

struct HostileCase
{
    std::string text;
};

class HlsHostile : public ::testing::TestWithParam<HostileCase>
{
};

TEST_P(HlsHostile, RefusedCleanly)
{
    KeyServer server;
    bool ok = true;
    Parse(GetParam().text, server, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(server.asked.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, HlsHostile,
    ::testing::Values(HostileCase{"#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"" + std::string(10240, 'k') +
                                  "\"\n#EXTINF:2.0,\na.ts\n"},
                      HostileCase{"#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"k.key\n#EXTINF:2.0,\na.ts\n"},
                      HostileCase{"#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"k.key\",IV=0x12\n#EXTINF:2,\na.ts\n"},
                      HostileCase{"#EXTM3U\n#EXTINF:2.0,\n" + std::string(4000, 's') + ".ts\n"},
                      HostileCase{"#EXTM3U\n#EXT-X-MAP:URI=\"" + std::string(600, 'm') + "\"\n#EXTINF:2,\na.ts\n"},
                      HostileCase{"#EXTM3U\n#EXT-X-ENDLIST\n"}));

TEST(HlsMediaPlaylist, HundredThousandSegmentLines)
{
    std::string text = "#EXTM3U\n";
    for (int i = 0; i < 100000; ++i)
        text += "#EXTINF:0.5,\ns" + std::to_string(i) + ".ts\n";
    KeyServer server;
    const HlsPlaylist playlist = Parse(text, server);
    ASSERT_EQ(playlist.segments.size(), 100000u);
    const HlsTimeline timeline = HlsSegmentTimeline(playlist.segments);
    EXPECT_EQ(timeline.total_ms, 50000000);
    EXPECT_EQ(HlsSeekSegment(timeline, 49999999), 99999);
}

} // namespace
