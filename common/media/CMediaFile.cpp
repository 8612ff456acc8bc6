/*
 * Reads a media file through libavformat and hands out Annex-B pictures and G.711 audio with times
 * in milliseconds. Open picks the streams, sets up the bitstream filter, then reads the whole file
 * once to learn its span and seeks back to the start. After that ReadFrame sends video through the
 * filter, while audio goes straight out. One m_packet serves all reading and filtering, so each
 * path must leave it unreferenced before the next read. Times depend on m_origin_ms and on the
 * running m_lastVideo_ms, which a seek resets.
 */
#include "CMediaFile.h"

#include "MediaLibraryLog.h"
#include "NyStreamFormat.h"

extern "C" {
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
#include <libavutil/parseutils.h>
}

#include <algorithm>

namespace {

constexpr AVRational kMilliseconds{1, 1000};
// Elementary streams carry no time; libavformat counts them at 25 pictures a second.
constexpr int64_t kDefaultFrame_ms = 40;

} // namespace

CMediaFile::CMediaFile()
{
    m_packet = av_packet_alloc();
}

CMediaFile::~CMediaFile()
{
    // These calls accept null pointers, so an object whose Open failed halfway is released here
    // too.
    av_bsf_free(&m_filter);
    avformat_close_input(&m_format);
    av_packet_free(&m_packet);
}

bool CMediaFile::Open(const std::string& path)
{
    QuietMediaLibraryLog();
    if (avformat_open_input(&m_format, path.c_str(), nullptr, nullptr) < 0)
        return false;
    if (avformat_find_stream_info(m_format, nullptr) < 0)
        return false;
    m_video = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_video < 0)
        return false;
    const AVCodecID videoId = m_format->streams[m_video]->codecpar->codec_id;
    if (videoId != AV_CODEC_ID_H264 && videoId != AV_CODEC_ID_HEVC)
        return false;
    m_videoCodec = videoId == AV_CODEC_ID_HEVC ? NY_CODEC_H265 : NY_CODEC_H264;
    // The first G.711 stream wins. Without one m_audio stays -1, which matches no packet's stream
    // index.
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        const AVCodecID id = m_format->streams[i]->codecpar->codec_id;
        if (id == AV_CODEC_ID_PCM_ALAW || id == AV_CODEC_ID_PCM_MULAW) {
            m_audio = static_cast<int>(i);
            m_audioCodec = id == AV_CODEC_ID_PCM_ALAW ? NY_CODEC_G711A : NY_CODEC_G711U;
            break;
        }
    }
    const AVDictionaryEntry* created = av_dict_get(m_format->metadata, "creation_time", nullptr, 0);
    int64_t created_us = 0;
    // av_parse_time yields microseconds since 1970: 1700000000000000 becomes 1700000000000 ms. A
    // missing, unreadable or zero time leaves the origin at 0.
    if (created && av_parse_time(&created_us, created->value, 0) == 0 && created_us > 0)
        m_origin_ms = created_us / 1000;
    return OpenFilter() && MeasureByReading();
}

bool CMediaFile::OpenFilter()
{
    const char* name = m_videoCodec == NY_CODEC_H265 ? "hevc_mp4toannexb" : "h264_mp4toannexb";
    const AVBitStreamFilter* filter = av_bsf_get_by_name(name);
    if (!filter || av_bsf_alloc(filter, &m_filter) < 0)
        return false;
    // The filter reads its input parameters and time base in av_bsf_init, so both must be set
    // before it.
    avcodec_parameters_copy(m_filter->par_in, m_format->streams[m_video]->codecpar);
    m_filter->time_base_in = m_format->streams[m_video]->time_base;
    return av_bsf_init(m_filter) >= 0;
}

// The span is measured by walking the packets once: containers may lack a duration and raw
// streams only have a guess from the bit rate. The walk also fills libavformat's seek index.
bool CMediaFile::MeasureByReading()
{
    bool first = true;
    int64_t last_ms = 0;
    // One frame before the origin, so that the first picture without a stamp lands on the origin
    // itself: -40 + 40 = 0, then 40, 80.
    m_lastVideo_ms = m_origin_ms - kDefaultFrame_ms;
    while (av_read_frame(m_format, m_packet) >= 0) {
        if (m_packet->stream_index == m_video) {
            const int64_t time_ms = PacketTime_ms(m_packet, m_video);
            if (first)
                m_start_ms = time_ms;
            first = false;
            // Pictures may be stored out of display order, so the latest time counts, not the last
            // one read: 0, 120, 40, 80 gives 120.
            last_ms = std::max(last_ms, time_ms);
        }
        av_packet_unref(m_packet);
    }
    if (first)
        return false; // not a single picture
    m_duration_ms = last_ms - m_start_ms;
    return SeekToTime(m_start_ms);
}

// Moves m_lastVideo_ms on for video, so it must be called once per picture; a second call on an
// unstamped packet would add another 40 ms.
int64_t CMediaFile::PacketTime_ms(const AVPacket* packet, int stream)
{
    int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (stamp == AV_NOPTS_VALUE) {
        m_lastVideo_ms += kDefaultFrame_ms;
        return m_lastVideo_ms;
    }
    const AVStream* st = m_format->streams[stream];
    // Makes stamps relative to the stream's start; SeekToTime adds the same offset back. With a
    // time base of 1/90000 and a start of 1800, stamp 5400 becomes 3600, which is 40 ms.
    if (st->start_time != AV_NOPTS_VALUE)
        stamp -= st->start_time;
    const int64_t time_ms = m_origin_ms + av_rescale_q(stamp, st->time_base, kMilliseconds);
    if (stream == m_video)
        m_lastVideo_ms = time_ms;
    return time_ms;
}

bool CMediaFile::TakeFiltered(NyMediaFrame& frame)
{
    // Also fails when the filter merely wants more input, which ReadFrame takes as the cue to read
    // on.
    if (av_bsf_receive_packet(m_filter, m_packet) < 0)
        return false;
    const AVCodecParameters* par = m_format->streams[m_video]->codecpar;
    frame.codec = m_videoCodec;
    frame.type = (m_packet->flags & AV_PKT_FLAG_KEY) ? NY_FRAME_KEY : NY_FRAME_P;
    frame.width = par->width;
    frame.height = par->height;
    frame.pts_ms = PacketTime_ms(m_packet, m_video);
    frame.payload.assign(m_packet->data, m_packet->data + m_packet->size);
    av_packet_unref(m_packet);
    return true;
}

bool CMediaFile::ReadFrame(NyMediaFrame& frame)
{
    for (;;) {
        // The filter is drained before it is fed, since it refuses a new packet while it still
        // holds one.
        if (TakeFiltered(frame))
            return true;
        if (av_read_frame(m_format, m_packet) < 0)
            return false;
        if (m_packet->stream_index == m_audio) {
            frame.codec = m_audioCodec;
            frame.type = NY_FRAME_AUDIO;
            frame.width = 0;
            frame.height = 0;
            frame.pts_ms = PacketTime_ms(m_packet, m_audio);
            frame.payload.assign(m_packet->data, m_packet->data + m_packet->size);
            av_packet_unref(m_packet);
            return true;
        }
        if (m_packet->stream_index != m_video) {
            av_packet_unref(m_packet);
            continue;
        }
        // On success the filter takes over the packet's data; on failure it remains ours, so it is
        // released and that picture is dropped.
        if (av_bsf_send_packet(m_filter, m_packet) < 0)
            av_packet_unref(m_packet);
    }
}

bool CMediaFile::SeekToTime(int64_t pts_ms)
{
    const AVStream* st = m_format->streams[m_video];
    int64_t stamp = av_rescale_q(std::max<int64_t>(0, pts_ms - m_origin_ms), kMilliseconds, st->time_base);
    if (st->start_time != AV_NOPTS_VALUE)
        stamp += st->start_time;
    // Drops any packet still held from the old position, which would otherwise come out first
    // after the seek.
    av_bsf_flush(m_filter);
    m_lastVideo_ms = std::max(m_origin_ms, pts_ms) - kDefaultFrame_ms;
    if (av_seek_frame(m_format, m_video, stamp, AVSEEK_FLAG_BACKWARD) >= 0)
        return true;
    // Before the first indexed key frame: start over from the first byte.
    return av_seek_frame(m_format, m_video, 0, AVSEEK_FLAG_BYTE) >= 0;
}
