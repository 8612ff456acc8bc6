#include "CHlsClient.h"

#include "CorvAes.h"
#include "HlsDownload.h"
#include "PullLogTag.h"
#include "SdkLog.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

constexpr size_t kTsPacket_bytes = 188;

// The initialisation segment is handed to the demuxer ahead of every block.
constexpr size_t kInitSegmentMax_bytes = 4095;

// A transfer given less than this of its segment's time is not begun.
constexpr int64_t kLeastTry_ms = 1000;

} // namespace

int64_t CHlsClient::SteadyNow_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

CHlsClient::CHlsClient(HlsFrameSink sink) : m_sink(std::move(sink))
{
}

CHlsClient::~CHlsClient()
{
    CloseBlock();
    CloseAudioDecoder();
}

int CHlsClient::Open(const std::string& url)
{
    m_playlist.reset();
    m_timeline = HlsTimeline();
    m_nTotal_ms = 0;
    m_initSegment.clear();
    m_initSegmentUrl.clear();
    m_keys.clear();
    m_strOpenFailure.clear();
    if (url.size() > kHlsMaxUrlChars)
        return OpenFailed("its URL is over " + std::to_string(kHlsMaxUrlChars) + " characters");
    std::string text;
    HlsTransfer transfer;
    if (HlsDownload(url, HlsDownloadMode::Text, kHlsPlaylistCap_bytes, text, m_pStop, &transfer) == 0) {
        SdkLog(4, kPullLogTag, "No result from server.");
        return OpenFailed("the playlist could not be had: " + transfer.why);
    }
    auto playlist = std::make_unique<HlsPlaylist>();
    // Links are relative to where the playlist came from.
    playlist->url = transfer.url.empty() ? url : transfer.url;
    HlsPlaylistKind kind = HlsCheckPlaylist(text);
    if (kind == HlsPlaylistKind::Master) {
        const std::vector<HlsVariant> variants = HlsMasterVariants(text, playlist->url);
        const int best = HlsChooseVariant(variants);
        if (best < 0) {
            SdkLog(4, kPullLogTag, "Could not parse links. Exiting.");
            return OpenFailed("a master playlist without a readable variant");
        }
        const HlsVariant& variant = variants[static_cast<size_t>(best)];
        SdkLog(2, kPullLogTag, "Choosing best quality. (Bitrate: %u)", variant.bandwidth);
        playlist->url = variant.url;
        playlist->bandwidth = variant.bandwidth;
        if (HlsDownload(variant.url, HlsDownloadMode::Text, kHlsPlaylistCap_bytes, text, m_pStop, &transfer) == 0) {
            SdkLog(4, kPullLogTag, "No result from server.");
            return OpenFailed("the variant's playlist could not be had: " + transfer.why);
        }
        if (!transfer.url.empty())
            playlist->url = transfer.url;
        kind = HlsCheckPlaylist(text);
        // A variant is a media playlist; a master naming a master would be followed for ever.
        if (kind == HlsPlaylistKind::Master) {
            SdkLog(4, kPullLogTag, "Could not parse links. Exiting.");
            return OpenFailed("a master playlist whose variant is a master playlist");
        }
    }
    if (kind == HlsPlaylistKind::Invalid) {
        SdkLog(4, kPullLogTag, "Not a valid M3U8 file. Exiting.");
        return OpenFailed("not a playlist");
    }
    if (kind == HlsPlaylistKind::Protected) {
        SdkLog(4, kPullLogTag, "HLS stream is DRM protected. Exiting");
        return OpenFailed("protected by DRM");
    }
    std::string why;
    if (!HlsParseMediaPlaylist(text, *playlist, &why)) {
        SdkLog(4, kPullLogTag, "Could not parse links. Exiting.");
        return OpenFailed("a bad playlist: " + why);
    }
    LoadInitSection(playlist->segments.front().mapUrl);
    m_timeline = HlsSegmentTimeline(playlist->segments);
    m_nTotal_ms = m_timeline.total_ms;
    m_playlist = std::move(playlist);
    return 0;
}

int CHlsClient::OpenFailed(const std::string& why)
{
    m_strOpenFailure = why;
    return -1;
}

int CHlsClient::Seek(int64_t target_ms)
{
    SdkLog(3, kPullLogTag, "hls seek, seek_time=[%lld], total=[%lld]", static_cast<long long>(target_ms),
           static_cast<long long>(m_timeline.total_ms));
    const int block = HlsSeekSegment(m_timeline, target_ms);
    if (block < 0)
        return -1;
    m_bPlayedThrough = false;
    // A seek into another block after one into the held block, before that was played, leaves
    // the held block.
    m_bSeekInBlock = !m_frames.empty() && block == m_nCurrentSegment;
    if (!m_bSeekInBlock) {
        m_nCurrentSegment = block;
        // The sound goes on from elsewhere: nothing of the last block's is decoded into it.
        m_bAudioRestart = true;
    }
    m_nSeekTarget_ms = target_ms;
    return 0;
}

void CHlsClient::NextSegment()
{
    if (!PastLastSegment())
        ++m_nCurrentSegment;
}

bool CHlsClient::PastLastSegment() const
{
    return !m_playlist || m_nCurrentSegment >= static_cast<int>(m_playlist->segments.size());
}

bool CHlsClient::TakeSeekInBlock()
{
    const bool inBlock = m_bSeekInBlock;
    m_bSeekInBlock = false;
    return inBlock;
}

bool CHlsClient::LoadInitSection(const std::string& url)
{
    if (url == m_initSegmentUrl)
        return true;
    std::string init;
    const size_t length =
        url.empty() ? 0 : HlsDownload(url, HlsDownloadMode::InitSection, kInitSegmentMax_bytes, init, m_pStop);
    if (!url.empty() && length == 0) {
        SdkLog(3, kPullLogTag, "hls fmp4 error,  fmp4_mata_len =[%zu]", length);
        return false;
    }
    m_initSegment = init;
    m_initSegmentUrl = url;
    return true;
}

bool CHlsClient::SegmentKey(const HlsSegment& segment, uint8_t key[16])
{
    const auto held = m_keys.find(segment.key);
    if (held != m_keys.end()) {
        std::memcpy(key, held->second.data(), 16);
        return true;
    }
    std::string body;
    HlsTransfer transfer;
    if (HlsDownload(m_playlist->keyUrls[static_cast<size_t>(segment.key)], HlsDownloadMode::Key, kHlsPlaylistCap_bytes,
                    body, m_pStop, &transfer) != 16) {
        SdkLog(4, kPullLogTag, "Getting key-file failed.");
        m_strSegmentFailure = "its key could not be had: " + transfer.why;
        return false;
    }
    std::memcpy(m_keys[segment.key].data(), body.data(), 16);
    std::memcpy(key, body.data(), 16);
    return true;
}

int64_t CHlsClient::SegmentBound_ms(const HlsSegment& segment)
{
    return CORV_HLS_SEGMENT_BOUND_MS +
           static_cast<int64_t>(std::llround(segment.duration_s * CORV_HLS_SEGMENT_BOUND_MS_PER_S));
}

bool CHlsClient::LoadSegment(const HlsSegment& segment, int index)
{
    const bool last = index + 1 == static_cast<int>(m_playlist->segments.size());
    uint8_t key[16] = {};
    if (segment.key >= 0 && !SegmentKey(segment, key))
        return false;
    // Every try of the segment together is bounded, in proportion to what it holds.
    const int64_t deadline_ms = SteadyNow_ms() + SegmentBound_ms(segment);
    for (int attempt = 1; attempt <= kSegmentAttempts; ++attempt) {
        if (attempt > 1) {
            SdkLog(3, kPullLogTag, "hls block %d: %s, tried again", index, m_strSegmentFailure.c_str());
            for (int waited_ms = 0; waited_ms < kSegmentRetryWait_ms && !Stopped(); waited_ms += kRetrySleep_ms)
                std::this_thread::sleep_for(std::chrono::milliseconds(kRetrySleep_ms));
        }
        if (Stopped())
            return false;
        const int64_t left_ms = deadline_ms - SteadyNow_ms();
        if (attempt > 1 && left_ms < kLeastTry_ms)
            break;
        // An encode of another format after a discontinuity comes with its own section.
        if (!LoadInitSection(segment.mapUrl)) {
            m_strSegmentFailure = "its initialisation section could not be had";
            continue;
        }
        std::string data;
        HlsTransfer transfer;
        transfer.total_ms = static_cast<long>(std::max(left_ms, kLeastTry_ms));
        if (HlsDownload(segment.url, HlsDownloadMode::Binary, kHlsSegmentCap_bytes, data, m_pStop, &transfer) == 0) {
            m_strSegmentFailure = transfer.why.empty() ? "no data" : transfer.why;
            continue;
        }
        if (segment.key >= 0 && !DecryptBlock(key, segment.iv, data)) {
            m_strSegmentFailure = "not whole cipher blocks";
            continue;
        }
        // A transport stream is whole packets: a body cut where the server could not say its
        // length is not played as whole. Counted in the clear: cipher text may begin with any
        // byte, the sync byte too.
        const bool ts = !data.empty() && static_cast<uint8_t>(data[0]) == kTsSyncByte;
        if (!transfer.endKnown && ts && data.size() % kTsPacket_bytes != 0) {
            m_strSegmentFailure = "cut off after " + std::to_string(data.size()) + " bytes";
            continue;
        }
        // Cut on a packet boundary, it demultiplexes cleanly, short of its end; a body whose end
        // HTTP told is whole, whatever its pictures' times.
        // Demultiplexing is a step of the try, in the segment's bound like its transfer.
        const int demuxed = DemuxBlock(reinterpret_cast<const uint8_t*>(data.data()), static_cast<int>(data.size()),
                                       std::max(deadline_ms, SteadyNow_ms() + kLeastTry_ms));
        const std::string cut = demuxed < 0 ? std::string("cannot be demultiplexed as ") +
                                                  (BlockIsFragmentedMp4() ? "fragmented MP4" : "MPEG-TS")
                                : transfer.endKnown ? std::string()
                                                    : m_extent.CutReason(segment, last);
        if (cut.empty())
            return true;
        m_strSegmentFailure =
            (transfer.endKnown ? std::string() : "cut off after " + std::to_string(data.size()) + " bytes: ") + cut;
        // The sound decoder took the cut block's sound: the next try starts it anew.
        m_bAudioRestart = true;
    }
    // Nothing of a block given up is held for a seek into it.
    CloseBlock();
    return false;
}

int CHlsClient::PlaySegment(int index)
{
    m_strSegmentFailure.clear();
    if (!m_playlist || index < 0 || index >= static_cast<int>(m_playlist->segments.size()))
        return -1;
    const HlsSegment& segment = m_playlist->segments[static_cast<size_t>(index)];
    SdkLog(2, kPullLogTag, "Downloading part %d", index);
    BeginBlock();
    const bool loaded = LoadSegment(segment, index);
    SdkLog(2, kPullLogTag, "after Downloading part %d", index);
    if (!loaded) {
        // The sound after a block skipped does not follow the sound before it.
        m_bAudioRestart = true;
        m_bPlayedThrough = false;
        return Stopped() ? 0 : kSegmentSkipped;
    }
    PlayFrames();
    return 0;
}

void CHlsClient::BeginBlock()
{
    m_bBlockContinues = m_bPlayedThrough;
    m_bPlayedThrough = false;
}

int CHlsClient::PlayFrames()
{
    size_t start = 0;
    if (m_nSeekTarget_ms >= 0 && !m_keyFrames.empty()) {
        // A seek starts at the key picture at or before its target, else at the block's first.
        start = m_keyFrames.front().frameIndex;
        for (const KeyFrameEntry& entry : m_keyFrames)
            if (entry.time_ms <= m_nSeekTarget_ms)
                start = entry.frameIndex;
    }
    m_nSeekTarget_ms = -1;
    m_bPlayedThrough = false;
    for (size_t i = start; i < m_frames.size(); ++i) {
        Corv_Play_Frame frame = m_frames[i].frame;
        frame.data = frame.size > 0 ? m_store.data() + m_frames[i].offset : nullptr;
        for (;;) {
            const int result = m_sink ? m_sink(&frame) : 0;
            if (result == 0)
                break;
            if (result == -2) {
                SdkLog(3, kPullLogTag, "OnHLSFrame,ret=-2,exit or seek");
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kRetrySleep_ms));
        }
    }
    // The pictures run on into the next block only from one that had a key picture.
    m_bPlayedThrough = !m_keyFrames.empty();
    return 0;
}

bool CHlsClient::DecryptBlock(const uint8_t key[16], const uint8_t iv[16], std::string& data)
{
    if (data.empty() || data.size() % 16 != 0)
        return false;
    auto* bytes = reinterpret_cast<uint8_t*>(data.data());
    if (!CorvAesCbcDecrypt(key, iv, bytes, data.size()))
        return false;
    const int padding = CorvPkcs7PaddingBytes(bytes, data.size());
    if (padding > 0)
        data.resize(data.size() - static_cast<size_t>(padding));
    return true;
}
