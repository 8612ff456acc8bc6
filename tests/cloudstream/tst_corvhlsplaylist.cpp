// HLS playlist text: the check, link resolution, variant choice, keys and IVs, and the timeline.
#include "HlsPlaylist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace {

// Hands playlist text written out in the tests to the functions of HlsPlaylist.h and compares what
// comes back, so no server or file is needed. Link, kind and variant tests call those functions
// directly, with this address as the base where one is needed. Media playlist tests go through
// Parse, which sets its own address first; several then pass the segments to HlsSegmentTimeline
// and that timeline to HlsSeekSegment. Table tests pair a case struct with an empty fixture, one
// TEST_P body and a list of cases. Tests share nothing but constants and helpers, so they can run
// in any order.
const char kBase[] = "https://127.0.0.1:8443/vod/cam1/index.m3u8?token=abc";

struct ResolveCase
{
    const char* link;
    const char* expected;
};

// Holds no state: TEST_P needs a class derived from TestWithParam to hand each case to the body
// through GetParam().
class HlsResolve : public ::testing::TestWithParam<ResolveCase>
{
};

TEST_P(HlsResolve, LinkBecomesTheFetchedUrl)
{
    EXPECT_EQ(HlsResolveUrl(kBase, GetParam().link), GetParam().expected);
}

// A relative link is appended to the base path after "/../" once the base's query is dropped:
// index.m3u8?token=abc with seg0.ts gives index.m3u8/../seg0.ts, and the dot segment stays in the
// expected text. A link starting with a slash keeps only scheme, host and port of the base, and a
// link with its own scheme replaces the base entirely.
INSTANTIATE_TEST_SUITE_P(
    Links, HlsResolve,
    ::testing::Values(ResolveCase{"seg0.ts", "https://127.0.0.1:8443/vod/cam1/index.m3u8/../seg0.ts"},
                      ResolveCase{"/other/seg0.ts", "https://127.0.0.1:8443/other/seg0.ts"},
                      ResolveCase{"http://127.0.0.1:9000/a.ts", "http://127.0.0.1:9000/a.ts"}));

TEST(HlsResolveLimits, OverlongResultIsRefused)
{
    // An empty string is the failure result, both for a link of 3000 characters and for a base
    // without a scheme; neither gives a shortened or partly joined address.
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

// Text without the #EXTM3U line is Invalid, a #EXT-X-STREAM-INF line makes it Master, and #EXTINF
// alone makes it Media. The last two cases differ in KEYFORMAT: METHOD=SAMPLE-AES is enough for
// Protected even when the key link looks like an ordinary file.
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
    // Index into the variants in the order the playlist lists them, or -1 when there is none to
    // choose; url is then not compared.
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
    // Has to be an ASSERT: a wrong index must end the test before it is used to read the vector
    // below.
    ASSERT_EQ(chosen, GetParam().chosen);
    // Skips the -1 case, which the cast to size_t would turn into a huge index.
    if (chosen >= 0)
        EXPECT_EQ(variants[static_cast<size_t>(chosen)].url, GetParam().url);
}

// In the first case 1200000 beats 800000, so index 1 wins over file order. In the second both are
// 800000 and index 0 stays; its lines end in \r\n, so the expected address also shows that no \r
// is left on the link. In the third the tag has no link line after it, which yields no variant.
INSTANTIATE_TEST_SUITE_P(
    Masters, HlsVariants,
    ::testing::Values(VariantCase{"#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\nlow.m3u8\n"
                                  "#EXT-X-STREAM-INF:BANDWIDTH=1200000\nhigh.m3u8\n",
                                  1, "https://127.0.0.1:8443/vod/cam1/index.m3u8/../high.m3u8"},
                      VariantCase{"#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\r\n/a/first.m3u8\r\n"
                                  "#EXT-X-STREAM-INF:BANDWIDTH=800000\r\n/a/second.m3u8\r\n",
                                  0, "https://127.0.0.1:8443/a/first.m3u8"},
                      VariantCase{"#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n", -1, ""}));

// Returns the playlist even when parsing is refused. A caller that passes no ok sees a refusal
// only through the contents, which is why many tests check the segment count before they index.
HlsPlaylist Parse(const std::string& text, bool* ok = nullptr, std::string* why = nullptr)
{
    HlsPlaylist playlist;
    // Must be set before parsing, because key and map links are resolved against it while the text
    // is read.
    playlist.url = "http://127.0.0.1:8080/rec/index.m3u8";
    const bool parsed = HlsParseMediaPlaylist(text, playlist, why);
    if (ok)
        *ok = parsed;
    return playlist;
}

TEST(HlsMediaPlaylist, ExtinfDurationsGiveStartsTotalAndSeekBlocks)
{
    const HlsPlaylist playlist =
        Parse("#EXTM3U\n#EXT-X-TARGETDURATION:3\n#EXTINF:2.0,\na.ts\n#EXTINF:2.5,title\nb.ts\n#EXTINF:3.0,\nc.ts\n"
              "#EXT-X-ENDLIST\n");
    ASSERT_EQ(playlist.segments.size(), 3u);
    EXPECT_FALSE(playlist.encrypted);
    const HlsTimeline timeline = HlsSegmentTimeline(playlist.segments);
    EXPECT_EQ(timeline.starts_ms, (std::vector<int64_t>{0, 2000, 4500}));
    EXPECT_EQ(timeline.total_ms, 7500);
    // A segment covers its start up to, but not including, the next start. With starts 0, 2000 and
    // 4500, position 4499 is still segment 1 and 4500 is segment 2. The total, 7500, is already
    // past the end and gives -1, as does a negative position.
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
    // Trailing zeros count as digits: "2" gives 0.5, "2.0" gives 0.05 and "1.960000" gives
    // 0.0000005, although the first two name the same duration. The last #EXTINF has no comma and
    // must still be read, giving 0.0005.
    const HlsPlaylist playlist = Parse("#EXTM3U\n#EXTINF:2,\na.ts\n#EXTINF:2.0,title\nb.ts\n#EXTINF:1.960000,\nc.ts\n"
                                       "#EXTINF:2.002\nd.ts\n#EXT-X-ENDLIST\n");
    std::vector<double> rounding_s;
    for (const HlsSegment& segment : playlist.segments)
        rounding_s.push_back(segment.durationRounding_s);
    ASSERT_EQ(rounding_s.size(), 4u);
    EXPECT_DOUBLE_EQ(rounding_s[0], 0.5);
    EXPECT_DOUBLE_EQ(rounding_s[1], 0.05);
    EXPECT_DOUBLE_EQ(rounding_s[2], 0.0000005);
    EXPECT_DOUBLE_EQ(rounding_s[3], 0.0005);
    // Each #EXTINF to the nearest millisecond: 1.96 s is no 1959 ms.
    EXPECT_EQ(HlsSegmentTimeline(playlist.segments).total_ms, 2000 + 2000 + 1960 + 2002);
}

// Segments after the same number of discontinuity tags share one encode's stamps; the
// sequence tag of the tag's name is not one.
TEST(HlsMediaPlaylist, DiscontinuitiesAreCountedForEachSegment)
{
    // The sequence tag's value 4 is not added either: counting starts at 0 for a.ts, and each
    // plain tag raises it for the segments that follow.
    const HlsPlaylist playlist = Parse("#EXTM3U\n#EXT-X-DISCONTINUITY-SEQUENCE:4\n#EXTINF:2,\na.ts\n"
                                       "#EXT-X-DISCONTINUITY\n#EXTINF:2,\nb.ts\n#EXTINF:2,\nc.ts\n"
                                       "#EXT-X-DISCONTINUITY\n#EXTINF:2,\nd.ts\n#EXT-X-ENDLIST\n");
    std::vector<int32_t> discontinuities;
    for (const HlsSegment& segment : playlist.segments)
        discontinuities.push_back(segment.discontinuity);
    EXPECT_EQ(discontinuities, (std::vector<int32_t>{0, 1, 1, 2}));
}

// The IV a media sequence number stands for: the number big-endian in 16 bytes.
std::vector<uint8_t> NumberIv(uint64_t number)
{
    std::vector<uint8_t> iv(16, 0);
    // Writes the lowest byte last and leaves bytes 0 to 7 zero. For 258 (0x0102), i = 0 puts 0x02
    // in iv[15] and i = 1 puts 0x01 in iv[14].
    for (int i = 0; i < 8; ++i)
        iv[static_cast<size_t>(15 - i)] = static_cast<uint8_t>(number >> (8 * i));
    return iv;
}

// Without an IV attribute each segment's IV is its media sequence number, counted in 64 bits:
// past the top of 32 bits and, wrapping as the IVs do, of 64.
struct SequenceCase
{
    // Becomes part of the test's name through the lambda at the instantiation, so it must be
    // unique in the list and hold only letters, digits or underscores.
    const char* name;
    const char* first;
    uint64_t expected[2];
};

// GoogleTest finds this overload by argument type and uses it in its output; without it the struct
// would be printed as raw bytes, pointers included.
void PrintTo(const SequenceCase& c, std::ostream* out)
{
    *out << c.name;
}

class HlsMediaSequence : public ::testing::TestWithParam<SequenceCase>
{};

TEST_P(HlsMediaSequence, GivesEachSegmentItsNumberAndIv)
{
    // One key line without an IV stands before both segments, so they share key entry 0 and differ
    // only in the IV taken from their number.
    const HlsPlaylist playlist = Parse(std::string("#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:") + GetParam().first +
                                       "\n#EXT-X-KEY:METHOD=AES-128,URI=\"k.key\"\n#EXTINF:4.0,\na.ts\n"
                                       "#EXTINF:4.0,\nb.ts\n#EXT-X-ENDLIST\n");
    ASSERT_EQ(playlist.segments.size(), 2u);
    EXPECT_TRUE(playlist.encrypted);
    EXPECT_EQ(playlist.method, 1);
    EXPECT_EQ(playlist.keyUrls, std::vector<std::string>{"http://127.0.0.1:8080/rec/index.m3u8/../k.key"});
    for (size_t i = 0; i < 2; ++i) {
        const HlsSegment& segment = playlist.segments[i];
        EXPECT_EQ(segment.sequence, GetParam().expected[i]);
        EXPECT_EQ(segment.key, 0);
        EXPECT_EQ(std::vector<uint8_t>(segment.iv, segment.iv + 16), NumberIv(GetParam().expected[i])) << i;
    }
    EXPECT_EQ(HlsSegmentTimeline(playlist.segments).total_ms, 8000);
}

// "x" is no number and counts from 0. The last case starts at the greatest 64-bit value, so its
// second segment wraps to 0; a start one greater than that is refused, as the HlsHostile cases
// show.
INSTANTIATE_TEST_SUITE_P(
    Numbers, HlsMediaSequence,
    ::testing::Values(SequenceCase{"seven", "7", {7, 8}}, SequenceCase{"none", "x", {0, 1}},
                      SequenceCase{"topOf31Bits", "2147483647", {2147483647, 2147483648}},
                      SequenceCase{"topOf32Bits", "4294967295", {4294967295, 4294967296}},
                      SequenceCase{"topOf64Bits", "18446744073709551615", {UINT64_MAX, 0}}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

class HlsIvCase : public ::testing::TestWithParam<const char*>
{
};

TEST_P(HlsIvCase, IvIsReadInEitherCase)
{
    const HlsPlaylist playlist = Parse(std::string("#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"/keys/k.key\",IV=") +
                                       GetParam() + "\n#EXTINF:2.0,\na.ts\n");
    ASSERT_EQ(playlist.segments.size(), 1u);
    const uint8_t expected[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                  0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    // Compares all 16 raw bytes, so the first digit pair after 0x must land in iv[0]; both
    // spellings have to give this one array.
    EXPECT_EQ(std::memcmp(playlist.segments[0].iv, expected, 16), 0);
    EXPECT_EQ(playlist.keyUrls, std::vector<std::string>{"http://127.0.0.1:8080/keys/k.key"});
}

INSTANTIATE_TEST_SUITE_P(Cases, HlsIvCase,
                         ::testing::Values("0x00112233445566778899AABBCCDDEEFF", "0x00112233445566778899aabbccddeeff"));

// Each segment names the key in force when its link was read, one entry for a key named again
// in a row, and none after METHOD=NONE; nothing is fetched while the playlist is read.
TEST(HlsMediaPlaylist, EachSegmentNamesTheKeyInForce)
{
    const HlsPlaylist playlist =
        Parse("#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"one.key\"\n#EXTINF:2.0,\na.ts\n"
              "#EXT-X-KEY:METHOD=AES-128,URI=\"one.key\",IV=0x000000000000000000000000000000AA\n#EXTINF:2.0,\nb.ts\n"
              "#EXT-X-KEY:METHOD=AES-128,URI=\"two.key\"\n#EXTINF:2.0,\nc.ts\n"
              "#EXT-X-KEY:METHOD=NONE\n#EXTINF:2.0,\nd.ts\n");
    ASSERT_EQ(playlist.segments.size(), 4u);
    // Three key lines with a link leave two entries: one.key repeated in a row is not added again,
    // so a.ts and b.ts both have index 0, c.ts has 1 and d.ts has -1.
    EXPECT_EQ(playlist.keyUrls, (std::vector<std::string>{"http://127.0.0.1:8080/rec/index.m3u8/../one.key",
                                                          "http://127.0.0.1:8080/rec/index.m3u8/../two.key"}));
    std::vector<int32_t> keys;
    for (const HlsSegment& segment : playlist.segments)
        keys.push_back(segment.key);
    EXPECT_EQ(keys, (std::vector<int32_t>{0, 0, 1, -1}));
    // The IV follows the key line, not the entry: b.ts shares entry 0 with a.ts but takes the IV
    // given on the repeated line. The two.key line gives none, so that IV must not carry over to
    // c.ts.
    EXPECT_EQ(playlist.segments[1].iv[15], 0xAA);
    EXPECT_EQ(playlist.segments[2].iv[15], 2); // its sequence number again
}

// 400 key lines are 400 links, fetched only when a segment is played.
TEST(HlsMediaPlaylist, ManyKeysAreReadNotFetched)
{
    std::string text = "#EXTM3U\n";
    // Each key link differs, so none is merged and the last segment has index 399. The segment
    // link is the same every time and still makes 400 segments.
    for (int i = 0; i < 400; ++i)
        text += "#EXT-X-KEY:METHOD=AES-128,URI=\"k" + std::to_string(i) + ".key\"\n#EXTINF:2,\ns.ts\n";
    const HlsPlaylist playlist = Parse(text);
    EXPECT_EQ(playlist.keyUrls.size(), 400u);
    ASSERT_EQ(playlist.segments.size(), 400u);
    EXPECT_EQ(playlist.segments[399].key, 399);
}

TEST(HlsMediaPlaylist, MapUriIsKept)
{
    const HlsPlaylist playlist = Parse("#EXTM3U\n#EXT-X-MAP:URI=\"init.mp4\"\n#EXTINF:2.0,\nseg0.m4s\n#EXTINF:2.0,\nseg1.m4s\n");
    // The playlist's own mapUri stays as written, while a segment's mapUrl is the resolved
    // address.
    EXPECT_EQ(playlist.mapUri, "init.mp4");
    EXPECT_EQ(playlist.segments.size(), 2u);
}

// An encode of another format after a discontinuity comes with its own section: each segment
// keeps the one in force where it stands.
TEST(HlsMediaPlaylist, EachSegmentHasTheMapInForce)
{
    const HlsPlaylist playlist =
        Parse("#EXTM3U\n#EXTINF:1.0,\nbare.ts\n#EXT-X-MAP:URI=\"a.mp4\"\n#EXTINF:2.0,\na0.m4s\n#EXTINF:2.0,\na1.m4s\n"
              "#EXT-X-DISCONTINUITY\n#EXT-X-MAP:URI=\"/b.mp4\"\n#EXTINF:2.0,\nb0.m4s\n");
    ASSERT_EQ(playlist.segments.size(), 4u);
    // Empty means no map was in force: bare.ts stands before the first #EXT-X-MAP, and a later one
    // does not reach back to it.
    EXPECT_EQ(playlist.segments[0].mapUrl, "");
    EXPECT_EQ(playlist.segments[1].mapUrl, "http://127.0.0.1:8080/rec/index.m3u8/../a.mp4");
    EXPECT_EQ(playlist.segments[2].mapUrl, playlist.segments[1].mapUrl);
    EXPECT_EQ(playlist.segments[3].mapUrl, "http://127.0.0.1:8080/b.mp4");
}

struct HostileCase
{
    // A std::string rather than a pointer, since some cases are joined at run time with long runs
    // of one character.
    std::string text;
    const char* why; // part of the reason given
};

class HlsHostile : public ::testing::TestWithParam<HostileCase>
{
};

TEST_P(HlsHostile, RefusedCleanlyWithItsReason)
{
    // Starts as true so that the check below passes only if Parse really stored a refusal.
    bool ok = true;
    std::string why;
    Parse(GetParam().text, &ok, &why);
    EXPECT_FALSE(ok);
    EXPECT_NE(why.find(GetParam().why), std::string::npos) << why;
}

// An IV must have 32 hex digits: 2 are too few and 34 too many. The sequence number is 2^64, one
// more than 64 bits hold. The duration limit is INT32_MAX milliseconds: 2147483.648 s is
// 2147483648 ms, one too many, while 2147483 s and 1 s each fit alone but add up to 2147484000 ms.
// So the sum has to be checked as well as each value.
INSTANTIATE_TEST_SUITE_P(
    Inputs, HlsHostile,
    ::testing::Values(
        HostileCase{"#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"" + std::string(10240, 'k') + "\"\n#EXTINF:2.0,\na.ts\n",
                    "key without a readable URI"},
        HostileCase{"#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"k.key\n#EXTINF:2.0,\na.ts\n", "key without a readable URI"},
        HostileCase{"#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"k.key\",IV=0x12\n#EXTINF:2,\na.ts\n", "IV"},
        HostileCase{"#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"k.key\",IV=0x" + std::string(34, '0') +
                        "\n#EXTINF:2,\na.ts\n",
                    "IV"},
        HostileCase{"#EXTM3U\n#EXT-X-KEY:METHOD=AES-256,URI=\"k.key\"\n#EXTINF:2,\na.ts\n", "key method"},
        HostileCase{"#EXTM3U\n#EXTINF:2.0,\n" + std::string(4000, 's') + ".ts\n", "segment link too long"},
        HostileCase{"#EXTM3U\n#EXT-X-MAP:URI=\"" + std::string(600, 'm') + "\"\n#EXTINF:2,\na.ts\n", "initialisation"},
        HostileCase{"#EXTM3U\n#EXT-X-ENDLIST\n", "no segment"},
        HostileCase{"#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:18446744073709551616\n#EXTINF:2,\na.ts\n", "sequence"},
        // Durations no recording has: each alone or all together past what a position can name.
        HostileCase{"#EXTM3U\n#EXTINF:1e30,\na.ts\n", "duration"},
        HostileCase{"#EXTM3U\n#EXTINF:1e15,\na.ts\n", "duration"},
        HostileCase{"#EXTM3U\n#EXTINF:9e15,\na.ts\n#EXTINF:9e15,\nb.ts\n", "duration"},
        HostileCase{"#EXTM3U\n#EXTINF:2147483.648,\na.ts\n", "duration"},
        HostileCase{"#EXTM3U\n#EXTINF:2147483,\na.ts\n#EXTINF:1,\nb.ts\n", "duration"},
        HostileCase{"#EXTM3U\n#EXTINF:-2,\na.ts\n", "duration"},
        HostileCase{"#EXTM3U\n#EXTINF:inf,\na.ts\n", "duration"},
        HostileCase{"#EXTM3U\n#EXTINF:nan,\na.ts\n", "duration"}));

// The longest playlist a position can name is played: its total to the millisecond.
TEST(HlsMediaPlaylist, TheLongestDurationIsKept)
{
    bool ok = false;
    // 2147483000 ms plus 647 ms is exactly 2147483647, the greatest total accepted; one
    // millisecond more is refused in the cases above.
    const HlsPlaylist playlist = Parse("#EXTM3U\n#EXTINF:2147483,\na.ts\n#EXTINF:0.647,\nb.ts\n", &ok);
    ASSERT_TRUE(ok);
    const HlsTimeline timeline = HlsSegmentTimeline(playlist.segments);
    EXPECT_EQ(timeline.total_ms, INT32_MAX);
    EXPECT_EQ(timeline.starts_ms, (std::vector<int64_t>{0, 2147483000}));
    // The last position that names a segment is the total less one; the total itself gives -1 here
    // too.
    EXPECT_EQ(HlsSeekSegment(timeline, INT32_MAX - 1), 1);
    EXPECT_EQ(HlsSeekSegment(timeline, INT32_MAX), -1);
}

TEST(HlsMediaPlaylist, HundredThousandSegmentLines)
{
    std::string text = "#EXTM3U\n";
    for (int i = 0; i < 100000; ++i)
        text += "#EXTINF:0.5,\ns" + std::to_string(i) + ".ts\n";
    const HlsPlaylist playlist = Parse(text);
    ASSERT_EQ(playlist.segments.size(), 100000u);
    const HlsTimeline timeline = HlsSegmentTimeline(playlist.segments);
    // 100000 segments of 500 ms make 50000000 ms. The last one starts at 49999500, so position
    // 49999999 falls in index 99999.
    EXPECT_EQ(timeline.total_ms, 50000000);
    EXPECT_EQ(HlsSeekSegment(timeline, 49999999), 99999);
}

} // namespace
