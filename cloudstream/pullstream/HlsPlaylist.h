#pragma once

#include <cstdint>
#include <string>
#include <vector>

// M3U8 playlists of recorded (VOD) HLS streams: the check, links, variant choice, media playlist
// parsing with keys and IVs, and the segment timeline. Pure text work; downloads are handed in.
// Runs on the HLS thread of the stream unit that plays the playlist.

constexpr size_t kHlsMaxUrlChars = 2047;

// A recording's positions are int milliseconds at the API: no longer playlist is played.
constexpr int64_t kHlsMaxTotal_ms = INT32_MAX;

struct HlsSegment
{
    std::string url; // absolute
    uint64_t sequence = 0;
    double duration_s = 0;
    // Half a unit of #EXTINF's last digit: how far the duration may lie off the segment's own.
    double durationRounding_s = 0;
    // Segments after the same number of discontinuity tags share one encode's time stamps.
    int32_t discontinuity = 0;
    // The initialisation section in force for it (absolute), empty for none: an encode of
    // another format after a discontinuity comes with its own.
    std::string mapUrl;
    // The AES-128 key in force: an index into the playlist's keyUrls; -1 in the clear.
    int32_t key = -1;
    uint8_t iv[16] = {};
};

struct HlsPlaylist
{
    std::string url;
    uint32_t bandwidth = 0;
    bool encrypted = false;
    int32_t method = 0; // 1 AES-128
    bool ivGiven = false;
    uint8_t iv[16] = {};
    // The keys' absolute URLs, fetched when a segment needs one: an open waits for none, and a
    // key that cannot be had costs only the segments it enciphers.
    std::vector<std::string> keyUrls;
    std::string mapUri;
    std::vector<HlsSegment> segments;
};

enum class HlsPlaylistKind { Invalid, Master, Media, Protected };

struct HlsVariant
{
    std::string url;
    uint32_t bandwidth = 0;
};

// Master when it has variants; Protected for DRM key formats and SAMPLE-AES, which this client
// cannot decrypt and would otherwise play as garbage.
HlsPlaylistKind HlsCheckPlaylist(const std::string& text);

// A link as fetched: absolute links unchanged, "/" links on the base's scheme and host, others
// on the base without its query plus "/../". Empty when the result is longer than
// kHlsMaxUrlChars or the base has no scheme.
std::string HlsResolveUrl(const std::string& base, const std::string& link);

// The value of one attribute of a tag line (quotes removed); false when absent or longer than
// kHlsMaxUrlChars.
bool HlsAttribute(const std::string& line, const std::string& name, std::string& value);

// Variants of a master playlist, the n-th BANDWIDTH value belonging to the n-th link; empty
// when a link cannot be resolved.
std::vector<HlsVariant> HlsMasterVariants(const std::string& text, const std::string& masterUrl);
// The variant with the greatest bandwidth, the first on a tie; -1 when there is none.
int HlsChooseVariant(const std::vector<HlsVariant>& variants);

// Parses a media playlist that passed the check into playlist (whose url is set). False, with why,
// when a link or key URI cannot be read, a key method is not AES-128, an IV or the media
// sequence number cannot be, or a duration is none a recording can have (negative, not finite, or
// the whole over kHlsMaxTotal_ms); and when it lists no segment.
bool HlsParseMediaPlaylist(const std::string& text, HlsPlaylist& playlist, std::string* why = nullptr);

// Start of every segment in ms and the total: each #EXTINF rounded to the millisecond, summed.
struct HlsTimeline
{
    std::vector<int64_t> starts_ms;
    int64_t total_ms = 0;
};
HlsTimeline HlsSegmentTimeline(const std::vector<HlsSegment>& segments);
// The segment that holds target_ms; -1 when it is outside 0 .. total - 1.
int HlsSeekSegment(const HlsTimeline& timeline, int64_t target_ms);
