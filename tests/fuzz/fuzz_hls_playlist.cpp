// An HLS playlist as a server sends it: checked, a master's variants read and one chosen, or a
// media playlist parsed with its key URIs, IVs and initialisation section, its timeline laid out
// and sought in.
#include "FuzzCheck.h"
#include "HlsPlaylist.h"

#include <string>

namespace {

// The text is classified first, and that kind alone picks the checker; other kinds end there. The
// checkers compare no expected values: they assert relations that must hold between the parsers'
// results whatever the text was, such as indexes staying inside the lists they point into. The
// fixed URL stands in as the playlist's own address.
const char kPlaylistUrl[] = "https://127.0.0.1:8443/vod/stream/index.m3u8?token=abc";

// Searching backwards from position 0 can match only at the start, so this is a prefix test, and a
// case-sensitive one.
bool IsUrl(const std::string& url)
{
    return !url.empty() && url.size() <= kHlsMaxUrlChars &&
           (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0);
}

void Master(const std::string& text)
{
    const std::vector<HlsVariant> variants = HlsMasterVariants(text, kPlaylistUrl);
    for (const HlsVariant& variant : variants)
        FUZZ_CHECK(!variant.url.empty() && variant.url.size() <= kHlsMaxUrlChars);
    const int best = HlsChooseVariant(variants);
    FUZZ_CHECK(best >= -1 && best < static_cast<int>(variants.size()));
    // -1 is right only for an empty list; with three variants the choice must be 0, 1 or 2.
    FUZZ_CHECK((best < 0) == variants.empty());
}

void Media(const std::string& text)
{
    HlsPlaylist playlist;
    playlist.url = kPlaylistUrl;
    std::string why;
    if (!HlsParseMediaPlaylist(text, playlist, &why)) {
        FUZZ_CHECK(!why.empty());
        return;
    }
    FUZZ_CHECK(!playlist.segments.empty());
    FUZZ_CHECK(playlist.mapUri.size() <= 512);
    for (const std::string& keyUrl : playlist.keyUrls)
        FUZZ_CHECK(IsUrl(keyUrl));
    for (const HlsSegment& segment : playlist.segments) {
        FUZZ_CHECK(IsUrl(segment.url));
        FUZZ_CHECK(segment.duration_s >= 0 && segment.durationRounding_s >= 0);
        FUZZ_CHECK(segment.discontinuity >= 0);
        // A key of -1 passes even with no key URLs; with two, 0 and 1 pass as well. The cast keeps
        // the comparison signed, since -1 turned unsigned would exceed every size.
        FUZZ_CHECK(segment.key >= -1 && segment.key < static_cast<int32_t>(playlist.keyUrls.size()));
    }
    if (!playlist.mapUri.empty())
        HlsResolveUrl(playlist.url, playlist.mapUri);
    const HlsTimeline timeline = HlsSegmentTimeline(playlist.segments);
    FUZZ_CHECK(timeline.starts_ms.size() == playlist.segments.size());
    // A recording's positions are int milliseconds at the API.
    FUZZ_CHECK(timeline.total_ms >= 0 && timeline.total_ms <= kHlsMaxTotal_ms);
    const int64_t total_ms = timeline.total_ms;
    // The targets straddle both ends: for a total of 10000 they are -1, 0, 5000, 9999 and 10000,
    // and only the middle three may find a segment. For a total of 0 none may.
    for (const int64_t target_ms : {int64_t{-1}, int64_t{0}, total_ms / 2, total_ms - 1, total_ms}) {
        const int block = HlsSeekSegment(timeline, target_ms);
        FUZZ_CHECK(block >= -1 && block < static_cast<int>(playlist.segments.size()));
        FUZZ_CHECK((block >= 0) == (target_ms >= 0 && target_ms < total_ms));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = data ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    switch (HlsCheckPlaylist(text)) {
    case HlsPlaylistKind::Master: Master(text); break;
    case HlsPlaylistKind::Media: Media(text); break;
    default: break;
    }
    return 0;
}
