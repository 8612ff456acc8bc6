// Playlist text is read with bounded scans only: every attribute and link has a length cap, so a
// hostile playlist can only be refused, never overrun a buffer.
#include "HlsPlaylist.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t from = 0;
    while (from <= text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(from, end - from);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        lines.push_back(std::move(line));
        from = end + 1;
    }
    return lines;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool IsLink(const std::string& line)
{
    return !line.empty() && line[0] != '#';
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// RFC 8216 writes IVs with upper-case digits; either case is read.
bool ParseIv(const std::string& text, uint8_t iv[16])
{
    if (text.size() != 34 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return false;
    for (int i = 0; i < 16; ++i) {
        const int high = HexDigit(text[2 + 2 * i]);
        const int low = HexDigit(text[3 + 2 * i]);
        if (high < 0 || low < 0)
            return false;
        iv[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return true;
}

void SequenceIv(uint64_t sequence, uint8_t iv[16])
{
    std::memset(iv, 0, 16);
    for (int i = 0; i < 8; ++i)
        iv[15 - i] = static_cast<uint8_t>(sequence >> (8 * i));
}

// Half a unit of the last digit of the number from text to end: "2" 0.5, "2.0" 0.05.
double DurationRounding_s(const char* text, const char* end)
{
    const char* point = std::find(text, end, '.');
    double unit_s = 1.0;
    for (const char* digit = point + 1; digit < end && std::isdigit(static_cast<unsigned char>(*digit)); ++digit)
        unit_s /= 10.0;
    return unit_s / 2.0;
}

int64_t Milliseconds(double seconds)
{
    return static_cast<int64_t>(std::llround(seconds * 1000.0));
}

// The decimal number at text; false when it has more than 64 bits. Text that is no number
// reads as 0.
bool ReadSequence(const char* text, uint64_t& sequence)
{
    sequence = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        const uint64_t digit = static_cast<uint64_t>(*text - '0');
        if (sequence > (UINT64_MAX - digit) / 10)
            return false;
        sequence = sequence * 10 + digit;
    }
    return true;
}

bool Refuse(std::string* why, const std::string& reason)
{
    if (why)
        *why = reason;
    return false;
}

} // namespace

HlsPlaylistKind HlsCheckPlaylist(const std::string& text)
{
    if (!StartsWith(text, "#EXTM3U"))
        return HlsPlaylistKind::Invalid;
    if (text.find("#EXT-X-STREAM-INF") != std::string::npos)
        return HlsPlaylistKind::Master;
    if (text.find("KEYFORMAT=\"com.apple.streamingkeydelivery\"") != std::string::npos ||
        text.find("METHOD=SAMPLE-AES") != std::string::npos)
        return HlsPlaylistKind::Protected;
    return HlsPlaylistKind::Media;
}

std::string HlsResolveUrl(const std::string& base, const std::string& link)
{
    std::string url;
    if (StartsWith(link, "http://") || StartsWith(link, "https://")) {
        url = link;
    } else {
        const size_t scheme = base.find("://");
        if (scheme == std::string::npos)
            return std::string();
        if (!link.empty() && link[0] == '/') {
            const size_t path = base.find('/', scheme + 3);
            url = base.substr(0, path) + link;
        } else {
            url = base.substr(0, base.find('?')) + "/../" + link;
        }
    }
    return url.size() > kHlsMaxUrlChars ? std::string() : url;
}

bool HlsAttribute(const std::string& line, const std::string& name, std::string& value)
{
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
        return false;
    size_t at = colon + 1;
    while (at < line.size()) {
        const size_t equals = line.find('=', at);
        if (equals == std::string::npos)
            return false;
        const std::string key = line.substr(at, equals - at);
        size_t end = equals + 1;
        std::string found;
        if (end < line.size() && line[end] == '"') {
            const size_t close = line.find('"', end + 1);
            if (close == std::string::npos)
                return false;
            found = line.substr(end + 1, close - end - 1);
            end = close + 1;
        } else {
            end = line.find(',', end);
            if (end == std::string::npos)
                end = line.size();
            found = line.substr(equals + 1, end - equals - 1);
        }
        if (key == name) {
            if (found.size() > kHlsMaxUrlChars)
                return false;
            value = found;
            return true;
        }
        at = end < line.size() && line[end] == ',' ? end + 1 : line.size();
    }
    return false;
}

std::vector<HlsVariant> HlsMasterVariants(const std::string& text, const std::string& masterUrl)
{
    std::vector<HlsVariant> variants;
    for (const std::string& line : Lines(text))
        if (IsLink(line)) {
            HlsVariant variant;
            variant.url = HlsResolveUrl(masterUrl, line);
            if (variant.url.empty())
                return {};
            variants.push_back(variant);
        }
    // The n-th BANDWIDTH value belongs to the n-th variant.
    size_t index = 0;
    for (size_t at = text.find("BANDWIDTH="); at != std::string::npos && index < variants.size();
         at = text.find("BANDWIDTH=", at + 1)) {
        if (at > 0 && text[at - 1] == '-')
            continue; // AVERAGE-BANDWIDTH
        variants[index++].bandwidth = static_cast<uint32_t>(std::strtoul(text.c_str() + at + 10, nullptr, 10));
    }
    return variants;
}

int HlsChooseVariant(const std::vector<HlsVariant>& variants)
{
    int best = -1;
    for (size_t i = 0; i < variants.size(); ++i)
        if (best < 0 || variants[i].bandwidth > variants[static_cast<size_t>(best)].bandwidth)
            best = static_cast<int>(i);
    return best;
}

bool HlsParseMediaPlaylist(const std::string& text, HlsPlaylist& playlist, std::string* why)
{
    uint64_t firstSequence = 0;
    const size_t sequenceTag = text.find("#EXT-X-MEDIA-SEQUENCE:");
    if (sequenceTag != std::string::npos && !ReadSequence(text.c_str() + sequenceTag + 22, firstSequence))
        return Refuse(why, "a media sequence number over 64 bits");
    playlist.mapUri.clear();
    playlist.keyUrls.clear();
    playlist.segments.clear();
    double duration_s = 0;
    double durationRounding_s = 0;
    int64_t total_ms = 0;
    int32_t discontinuity = 0;
    std::string mapUrl;
    int32_t key = -1;
    for (const std::string& line : Lines(text)) {
        if (StartsWith(line, "#EXT-X-KEY:")) {
            std::string method;
            HlsAttribute(line, "METHOD", method);
            playlist.ivGiven = false;
            if (method == "NONE") {
                key = -1;
                continue;
            }
            if (method != "AES-128")
                return Refuse(why, "a key method that cannot be deciphered: " + method.substr(0, 32));
            playlist.encrypted = true;
            playlist.method = 1;
            std::string uri;
            if (!HlsAttribute(line, "URI", uri))
                return Refuse(why, "a key without a readable URI");
            std::string iv;
            if (HlsAttribute(line, "IV", iv)) {
                if (!ParseIv(iv, playlist.iv))
                    return Refuse(why, "an IV that is not 32 hexadecimal digits");
                playlist.ivGiven = true;
            }
            const std::string keyUrl = HlsResolveUrl(playlist.url, uri);
            if (keyUrl.empty())
                return Refuse(why, "a key URI too long");
            if (playlist.keyUrls.empty() || playlist.keyUrls.back() != keyUrl)
                playlist.keyUrls.push_back(keyUrl);
            key = static_cast<int32_t>(playlist.keyUrls.size() - 1);
        } else if (StartsWith(line, "#EXTINF:")) {
            char* end = nullptr;
            const double value = std::strtod(line.c_str() + 8, &end);
            if (!std::isfinite(value) || value < 0 || value * 1000.0 > static_cast<double>(kHlsMaxTotal_ms - total_ms))
                return Refuse(why, "a duration no recording has: " + line.substr(0, 64));
            duration_s = value;
            durationRounding_s = DurationRounding_s(line.c_str() + 8, end);
        } else if (StartsWith(line, "#EXT-X-DISCONTINUITY") && !StartsWith(line, "#EXT-X-DISCONTINUITY-SEQUENCE")) {
            ++discontinuity;
        } else if (StartsWith(line, "#EXT-X-MAP:")) {
            std::string uri;
            if (!HlsAttribute(line, "URI", uri) || uri.size() > 512)
                return Refuse(why, "an initialisation section URI that cannot be read");
            playlist.mapUri = uri;
            mapUrl = HlsResolveUrl(playlist.url, uri);
            if (mapUrl.empty())
                return Refuse(why, "an initialisation section URI that cannot be resolved");
        } else if (IsLink(line)) {
            HlsSegment segment;
            segment.url = HlsResolveUrl(playlist.url, line);
            if (segment.url.empty())
                return Refuse(why, "a segment link too long");
            // Unsigned: a number near the top of 64 bits wraps as the IVs it stands for do.
            segment.sequence = firstSequence + static_cast<uint64_t>(playlist.segments.size());
            segment.duration_s = duration_s;
            segment.durationRounding_s = durationRounding_s;
            segment.discontinuity = discontinuity;
            segment.mapUrl = mapUrl;
            total_ms += Milliseconds(duration_s);
            duration_s = 0;
            durationRounding_s = 0;
            segment.key = key;
            if (key >= 0) {
                if (playlist.ivGiven)
                    std::memcpy(segment.iv, playlist.iv, 16);
                else
                    SequenceIv(segment.sequence, segment.iv);
            }
            playlist.segments.push_back(std::move(segment));
        }
    }
    return !playlist.segments.empty() || Refuse(why, "no segment");
}

HlsTimeline HlsSegmentTimeline(const std::vector<HlsSegment>& segments)
{
    HlsTimeline timeline;
    timeline.starts_ms.reserve(segments.size());
    for (const HlsSegment& segment : segments) {
        timeline.starts_ms.push_back(timeline.total_ms);
        timeline.total_ms += Milliseconds(segment.duration_s);
    }
    return timeline;
}

int HlsSeekSegment(const HlsTimeline& timeline, int64_t target_ms)
{
    if (target_ms < 0 || target_ms >= timeline.total_ms || timeline.starts_ms.empty())
        return -1;
    // The last segment that starts at or before the target.
    const auto after = std::upper_bound(timeline.starts_ms.begin(), timeline.starts_ms.end(), target_ms);
    return static_cast<int>(after - timeline.starts_ms.begin()) - 1;
}
