#include "CHlsClient.h"

#include "CorvAes.h"
#include "HlsDownload.h"
#include "PullLogTag.h"
#include "SdkLog.h"

#include <cstring>

namespace {

// The initialisation segment is handed to the demuxer ahead of every block.
constexpr size_t kInitSegmentMax_bytes = 4095;

bool FetchKey(const std::string& url, uint8_t key[16])
{
    std::string body;
    if (HlsDownload(url, HlsDownloadMode::Key, kHlsPlaylistCap_bytes, body) != 16) {
        SdkLog(4, kPullLogTag, "Getting key-file failed.");
        return false;
    }
    std::memcpy(key, body.data(), 16);
    return true;
}

} // namespace

int CHlsClient::Open(const std::string& url)
{
    m_playlist.reset();
    m_timeline = HlsTimeline();
    m_initSegment.clear();
    if (url.size() > kHlsMaxUrlChars) {
        SdkLog(4, kPullLogTag, "HLS playlist URL over %zu characters refused", kHlsMaxUrlChars);
        return -1;
    }
    std::string text;
    if (HlsDownload(url, HlsDownloadMode::Text, kHlsPlaylistCap_bytes, text) == 0) {
        SdkLog(4, kPullLogTag, "No result from server.");
        return -1;
    }
    auto playlist = std::make_unique<HlsPlaylist>();
    playlist->url = url;
    HlsPlaylistKind kind = HlsCheckPlaylist(text);
    if (kind == HlsPlaylistKind::Master) {
        const std::vector<HlsVariant> variants = HlsMasterVariants(text, url);
        const int best = HlsChooseVariant(variants);
        if (best < 0) {
            SdkLog(4, kPullLogTag, "Could not parse links. Exiting.");
            return -1;
        }
        const HlsVariant& variant = variants[static_cast<size_t>(best)];
        SdkLog(2, kPullLogTag, "Choosing best quality. (Bitrate: %u)", variant.bandwidth);
        playlist->url = variant.url;
        playlist->bandwidth = variant.bandwidth;
        if (HlsDownload(variant.url, HlsDownloadMode::Text, kHlsPlaylistCap_bytes, text) == 0) {
            SdkLog(4, kPullLogTag, "No result from server.");
            return -1;
        }
        kind = HlsCheckPlaylist(text);
    }
    if (kind == HlsPlaylistKind::Invalid) {
        SdkLog(4, kPullLogTag, "Not a valid M3U8 file. Exiting.");
        return -1;
    }
    if (kind == HlsPlaylistKind::Protected) {
        SdkLog(4, kPullLogTag, "HLS stream is DRM protected. Exiting");
        return -1;
    }
    if (kind != HlsPlaylistKind::Media || !HlsParseMediaPlaylist(text, *playlist, &FetchKey)) {
        SdkLog(4, kPullLogTag, "Could not parse links. Exiting.");
        return -1;
    }
    if (!playlist->mapUri.empty()) {
        std::string init;
        const std::string mapUrl = HlsResolveUrl(playlist->url, playlist->mapUri);
        const size_t length = mapUrl.empty() ? 0 : HlsDownload(mapUrl, HlsDownloadMode::Binary,
                                                                 kInitSegmentMax_bytes, init);
        if (length == 0)
            SdkLog(3, kPullLogTag, "hls fmp4 error,  fmp4_mata_len =[%zu]", length);
        else
            m_initSegment = init;
    }
    m_timeline = HlsSegmentTimeline(playlist->segments);
    m_playlist = std::move(playlist);
    return 0;
}

bool CHlsClient::DecryptBlock(const HlsSegment& segment, std::string& data)
{
    if (data.empty() || data.size() % 16 != 0)
        return false;
    auto* bytes = reinterpret_cast<uint8_t*>(data.data());
    if (!CorvAesCbcDecrypt(segment.key, segment.iv, bytes, data.size()))
        return false;
    const int padding = CorvPkcs7PaddingBytes(bytes, data.size());
    if (padding > 0)
        data.resize(data.size() - static_cast<size_t>(padding));
    return true;
}
