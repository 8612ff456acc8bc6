#include "CStreamRecorder.h"

#include "AnnexB.h"
#include "NyStreamFormat.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <cerrno>
#include <cstring>
#include <ctime>

#include <unistd.h>

namespace {

constexpr AVRational kMilliseconds{1, 1000};
constexpr int kAviFramesPerSecond = 25;

std::string IsoTimeUtc(int64_t time_ms)
{
    const std::time_t seconds = static_cast<std::time_t>(time_ms / 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[40] = {};
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S.000000Z", &parts);
    return text;
}

} // namespace

CStreamRecorder::CStreamRecorder()
{
    m_packet = av_packet_alloc();
}

CStreamRecorder::~CStreamRecorder()
{
    Stop();
    av_packet_free(&m_packet);
}

bool CStreamRecorder::Start(const std::string& path, int fileType)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_recording || path.empty() || fileType < kRaw || fileType > kMp4)
        return false;
    m_fileType = fileType;
    m_path = path;
    if (fileType == kRaw) {
        m_raw = std::fopen(path.c_str(), "wb");
        if (!m_raw)
            return false;
    } else {
        const char* format = fileType == kAvi ? "avi" : "mp4";
        if (avformat_alloc_output_context2(&m_container, nullptr, format, path.c_str()) < 0)
            return false;
        if (avio_open(&m_container->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
            avformat_free_context(m_container);
            m_container = nullptr;
            return false;
        }
    }
    m_recording = true;
    m_begun = false;
    m_failed = false;
    m_failure = 0;
    m_codec = 0;
    m_lastStamp = -1;
    m_pictures = 0;
    m_lastPicture_ms = 0;
    m_wholeUpTo_bytes = 0;
    m_whole = {};
    return true;
}

bool CStreamRecorder::Stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_recording)
        return false;
    // A clip stopped before its first key frame holds no picture: it is not reported as saved.
    const bool begun = m_begun;
    CloseLocked();
    return begun && !m_failed;
}

void CStreamRecorder::CloseLocked()
{
    if (m_raw) {
        if (std::fclose(m_raw) != 0)
            Fail(AVERROR(errno));
        m_raw = nullptr;
    }
    if (m_container) {
        const bool fragmented = Fragmented();
        // A fragmented file that a write failed in gets no trailer: it is cut back to its last
        // whole fragment, which needs none.
        if (m_begun && !(fragmented && m_failed)) {
            if (const int result = av_write_trailer(m_container); result < 0)
                Fail(result);
        }
        if (const int result = avio_closep(&m_container->pb); result < 0)
            Fail(result);
        avformat_free_context(m_container);
        m_container = nullptr;
        if (fragmented && m_begun && m_failed)
            CutToWholeFragments();
        else if (m_begun && !m_failed)
            m_whole = {m_pictures, m_lastPicture_ms};
    }
    m_recording = false;
    m_begun = false;
}

void CStreamRecorder::CutToWholeFragments()
{
    // Only gives space back, so a full disk does not refuse it.
    if (::truncate(m_path.c_str(), static_cast<off_t>(m_wholeUpTo_bytes)) != 0)
        m_whole = {};
}

void CStreamRecorder::Fail(int error)
{
    if (!m_failed)
        m_failure = error;
    m_failed = true;
}

bool CStreamRecorder::HasFailed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failed;
}

std::string CStreamRecorder::FailureText() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_failed)
        return {};
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(m_failure, text, sizeof(text));
    return text;
}

CStreamRecorder::WholePart CStreamRecorder::Whole() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_whole;
}

void CStreamRecorder::NoteWrittenThrough(const NyMediaFrame& frame, int64_t stamp_ms)
{
    // The muxer holds a fragment's pictures until the key frame that begins the next one, then
    // writes the fragment whole: only then does the file end at a fragment's end.
    if (!frame.IsKey())
        return;
    m_wholeUpTo_bytes = avio_tell(m_container->pb);
    m_whole = {m_pictures, stamp_ms};
}

bool CStreamRecorder::IsRecording() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_recording;
}

void CStreamRecorder::Write(const NyMediaFrame& frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // After a refused write nothing more goes in: the file would hold a hole.
    if (!m_recording || m_failed || !frame.IsVideo())
        return;
    if (!m_begun) {
        if (!frame.IsKey())
            return;
        if (m_container && !BeginContainer(frame)) {
            // A stream the container cannot take: the recording ends with an empty file.
            CloseLocked();
            return;
        }
        m_begun = true;
        m_codec = frame.codec;
        m_first_ms = frame.pts_ms;
    }
    if (frame.codec != m_codec)
        return;
    if (m_raw) {
        if (std::fwrite(frame.payload.data(), 1, frame.payload.size(), m_raw) != frame.payload.size())
            Fail(AVERROR(errno));
    } else {
        WriteContainer(frame);
    }
}

bool CStreamRecorder::BeginContainer(const NyMediaFrame& keyFrame)
{
    if (keyFrame.width <= 0 || keyFrame.height <= 0)
        return false;
    AVStream* stream = avformat_new_stream(m_container, nullptr);
    if (!stream)
        return false;
    AVCodecParameters* par = stream->codecpar;
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->codec_id = keyFrame.IsH265() ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
    par->width = keyFrame.width;
    par->height = keyFrame.height;
    const std::vector<uint8_t> sets = AnnexBParameterSets(keyFrame.payload, keyFrame.IsH265());
    if (!sets.empty()) {
        par->extradata = static_cast<uint8_t*>(av_mallocz(sets.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy(par->extradata, sets.data(), sets.size());
        par->extradata_size = static_cast<int>(sets.size());
    }
    // libavformat has no default tag for H.265 in AVI; "HEVC" is the one readers know.
    if (par->codec_id == AV_CODEC_ID_HEVC)
        par->codec_tag = m_fileType == kMp4 ? MKTAG('h', 'v', 'c', '1') : MKTAG('H', 'E', 'V', 'C');
    // AVI counts pictures rather than time: it gets one tick per picture at the usual 25 a second.
    stream->time_base = m_fileType == kAvi ? AVRational{1, kAviFramesPerSecond} : kMilliseconds;
    stream->avg_frame_rate = AVRational{kAviFramesPerSecond, 1};
    av_dict_set(&m_container->metadata, "creation_time", IsoTimeUtc(keyFrame.pts_ms).c_str(), 0);
    AVDictionary* options = nullptr;
    if (m_fragmented && m_fileType == kMp4) {
        av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
        av_dict_set(&options, "flush_packets", "1", 0); // each fragment reaches the file at once
    }
    const bool written = avformat_write_header(m_container, &options) >= 0;
    av_dict_free(&options);
    if (written && Fragmented()) {
        // The header alone is the first whole part a cut file can end at.
        avio_flush(m_container->pb);
        if (m_container->pb->error < 0) {
            Fail(m_container->pb->error);
            return false;
        }
        m_wholeUpTo_bytes = avio_tell(m_container->pb);
    }
    return written;
}

void CStreamRecorder::WriteContainer(const NyMediaFrame& frame)
{
    AVStream* stream = m_container->streams[0];
    int64_t stamp = m_fileType == kAvi ? m_lastStamp + 1 : frame.pts_ms - m_first_ms;
    // Containers need rising times; a device clock that steps back must not break the file.
    if (stamp <= m_lastStamp)
        stamp = m_lastStamp + 1;
    m_lastStamp = stamp;
    const AVRational stampUnit = m_fileType == kAvi ? AVRational{1, kAviFramesPerSecond} : kMilliseconds;
    m_packet->data = const_cast<uint8_t*>(frame.payload.data());
    m_packet->size = static_cast<int>(frame.payload.size());
    m_packet->stream_index = 0;
    m_packet->pts = av_rescale_q(stamp, stampUnit, stream->time_base);
    m_packet->dts = m_packet->pts;
    m_packet->duration = 0;
    m_packet->flags = frame.IsKey() ? AV_PKT_FLAG_KEY : 0;
    // av_write_frame leaves the borrowed payload alone (no interleaving copies).
    int result = av_write_frame(m_container, m_packet);
    if (result >= 0 && Fragmented()) {
        avio_flush(m_container->pb);
        result = m_container->pb->error;
    }
    m_packet->data = nullptr;
    m_packet->size = 0;
    if (result < 0) {
        Fail(result);
        return;
    }
    const int64_t since_ms = frame.pts_ms - m_first_ms;
    if (Fragmented())
        NoteWrittenThrough(frame, since_ms);
    ++m_pictures;
    m_lastPicture_ms = since_ms;
}
