// Demultiplexing one HLS block from memory into the client's frame store.
#include "CHlsClient.h"

#include "HlsConfigRecord.h"
#include "PullLogTag.h"
#include "SdkLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cstring>

namespace {

constexpr int kReadBuffer_bytes = 4096;

// libavformat would open any file or URL a demuxer asks for (its HLS reader, a data reference):
// a block's demuxer reads the block and nothing else.
int RefuseToOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

} // namespace

bool CHlsClient::BlockIsFragmentedMp4() const
{
    // An HLS segment is MPEG-TS, or fragmented MP4 behind its initialisation section; a transport
    // stream's own section (its tables) starts with a packet.
    return !m_initSegment.empty() && static_cast<uint8_t>(m_initSegment[0]) != kTsSyncByte;
}

bool CHlsClient::DemuxInterrupted() const
{
    return Stopped() || (m_nDemuxDeadline_ms >= 0 && SteadyNow_ms() > m_nDemuxDeadline_ms);
}

int CHlsClient::InterruptDemux(void* opaque)
{
    return static_cast<const CHlsClient*>(opaque)->DemuxInterrupted() ? 1 : 0;
}

int CHlsClient::ReadBlock(void* opaque, uint8_t* buffer, int size)
{
    auto* self = static_cast<CHlsClient*>(opaque);
    // The demuxer's own loops between reads ask InterruptDemux; a read ends here too.
    if (self->DemuxInterrupted())
        return AVERROR_EXIT;
    if (self->m_nInitRead < self->m_initSegment.size()) {
        const size_t count = std::min(static_cast<size_t>(size), self->m_initSegment.size() - self->m_nInitRead);
        std::memcpy(buffer, self->m_initSegment.data() + self->m_nInitRead, count);
        self->m_nInitRead += count;
        return static_cast<int>(count);
    }
    if (self->m_nBlockLeft == 0)
        return AVERROR_EOF;
    const size_t count = std::min(static_cast<size_t>(size), self->m_nBlockLeft);
    std::memcpy(buffer, self->m_pBlock, count);
    self->m_pBlock += count;
    self->m_nBlockLeft -= count;
    return static_cast<int>(count);
}

int CHlsClient::CloseBlock()
{
    if (m_pFormat)
        avformat_close_input(&m_pFormat);
    if (m_pReader) {
        av_freep(&m_pReader->buffer);
        avio_context_free(&m_pReader);
    }
    // The sound decoder stays for the next block: an AAC frame decodes with the one before it,
    // and a decoder made anew for each block would start every block with a gap.
    m_nVideoStream = -1;
    m_nAudioStream = -1;
    m_bKeyFrameSeen = false;
    m_nLengthSize = 0;
    m_paramSets.clear();
    // Only the held block's bytes are kept, so a long recording does not grow the store.
    m_store.clear();
    m_frames.clear();
    m_keyFrames.clear();
    m_extent.Clear();
    return 0;
}

bool CHlsClient::OpenDemuxer()
{
    auto* buffer = static_cast<uint8_t*>(av_malloc(kReadBuffer_bytes));
    if (!buffer)
        return false;
    m_pReader = avio_alloc_context(buffer, kReadBuffer_bytes, 0, this, &CHlsClient::ReadBlock, nullptr, nullptr);
    m_pFormat = m_pReader ? avformat_alloc_context() : nullptr;
    if (!m_pFormat) {
        if (m_pReader)
            av_freep(&m_pReader->buffer);
        else
            av_free(buffer);
        avio_context_free(&m_pReader);
        return false;
    }
    m_pFormat->pb = m_pReader;
    m_pFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
    m_pFormat->interrupt_callback = AVIOInterruptCB{&CHlsClient::InterruptDemux, this};
    m_pFormat->io_open = &RefuseToOpen;
    // The one demuxer a segment may be, named rather than guessed from the server's bytes: a
    // probe took a playlist for one and let libavformat fetch what it lists.
    const char* name = BlockIsFragmentedMp4() ? "mp4" : "mpegts";
    const AVInputFormat* format = av_find_input_format(name);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "", 0);
    av_dict_set(&options, "format_whitelist", format ? format->name : "", 0);
    SdkLog(1, kPullLogTag, "avformat_open_input as %s", name);
    const int opened = format ? avformat_open_input(&m_pFormat, nullptr, format, &options) : AVERROR_DEMUXER_NOT_FOUND;
    av_dict_free(&options);
    if (opened < 0) {
        // A failed open frees the format context but leaves the reader to its owner.
        if (!format)
            avformat_free_context(m_pFormat);
        m_pFormat = nullptr;
        SdkLog(4, kPullLogTag, "hls block not opened as %s", name);
        return false;
    }
    return true;
}

void CHlsClient::CloseAudioDecoder()
{
    avcodec_free_context(&m_pAudioDecoder);
    av_frame_free(&m_pAudioFrame);
}

bool CHlsClient::AudioDecoderFits(const AVCodecParameters* parameters) const
{
    if (!m_pAudioDecoder || !m_pAudioFrame || m_pAudioDecoder->codec_id != parameters->codec_id ||
        m_pAudioDecoder->sample_rate != parameters->sample_rate ||
        m_pAudioDecoder->ch_layout.nb_channels != parameters->ch_layout.nb_channels)
        return false;
    // A set-up carried with the stream (fMP4's) must be the same one.
    return parameters->extradata_size == 0 ||
           (m_pAudioDecoder->extradata_size == parameters->extradata_size &&
            std::memcmp(m_pAudioDecoder->extradata, parameters->extradata, static_cast<size_t>(parameters->extradata_size)) == 0);
}

bool CHlsClient::OpenAudioDecoder()
{
    const AVCodecParameters* parameters = m_pFormat->streams[m_nAudioStream]->codecpar;
    if (AudioDecoderFits(parameters)) {
        // The next block of the same sound: decoded on from the last.
        m_pAudioDecoder->pkt_timebase = m_pFormat->streams[m_nAudioStream]->time_base;
        if (m_bAudioRestart) {
            avcodec_flush_buffers(m_pAudioDecoder);
            m_bAudioRestart = false;
        }
        return true;
    }
    CloseAudioDecoder();
    m_bAudioRestart = false;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) {
        SdkLog(4, kPullLogTag, "failed to find audio codec");
        return false;
    }
    m_pAudioDecoder = avcodec_alloc_context3(codec);
    if (!m_pAudioDecoder) {
        SdkLog(4, kPullLogTag, "failed to allocate audio codec context");
        return false;
    }
    if (avcodec_parameters_to_context(m_pAudioDecoder, parameters) < 0) {
        SdkLog(4, kPullLogTag, "Failed to copy %s codec parameters to decoder context", "audio");
        return false;
    }
    // The decoded frames' times then count the priming samples it leaves out.
    m_pAudioDecoder->pkt_timebase = m_pFormat->streams[m_nAudioStream]->time_base;
    if (avcodec_open2(m_pAudioDecoder, codec, nullptr) < 0) {
        SdkLog(4, kPullLogTag, "Failed to open %s codec", "audio");
        return false;
    }
    m_pAudioFrame = av_frame_alloc();
    return m_pAudioFrame != nullptr;
}

int CHlsClient::HandleHlsData(const uint8_t* data, int len)
{
    BeginBlock();
    const int result = DemuxBlock(data, len, -1);
    if (result == 0)
        PlayFrames();
    return result;
}

int CHlsClient::DemuxBlock(const uint8_t* data, int len, int64_t deadline_ms)
{
    CloseBlock();
    m_pBlock = data;
    m_nBlockLeft = data && len > 0 ? static_cast<size_t>(len) : 0;
    m_nInitRead = 0;
    m_nDemuxDeadline_ms = deadline_ms;
    SdkLog(1, kPullLogTag, "HandleHlsData, data len=[%d]", len);
    if (!OpenDemuxer())
        return -1;
    if (avformat_find_stream_info(m_pFormat, nullptr) < 0) {
        SdkLog(4, kPullLogTag, "hls block without readable stream information");
        return -2;
    }
    m_nVideoStream = av_find_best_stream(m_pFormat, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    m_nAudioStream = av_find_best_stream(m_pFormat, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // Bytes of another kind read as a transport stream find no stream at all.
    if (m_nVideoStream < 0 && m_nAudioStream < 0) {
        SdkLog(4, kPullLogTag, "hls block holds neither pictures nor sound");
        return -4;
    }
    if (m_nVideoStream >= 0) {
        const AVCodecParameters* video = m_pFormat->streams[m_nVideoStream]->codecpar;
        m_bHevc = video->codec_id == AV_CODEC_ID_HEVC;
        if (video->extradata_size > 0 && video->extradata[0] == 1 &&
            !HlsConfigParamSets(video->extradata, video->extradata_size, m_bHevc, m_paramSets, m_nLengthSize)) {
            SdkLog(4, kPullLogTag, "hls video configuration record unreadable, block skipped");
            return -3;
        }
    }
    if (m_nAudioStream >= 0 && !OpenAudioDecoder())
        return -22;
    m_bRebase = m_nBaseDts >= 0 && SegmentDiscontinuity() != m_nBaseDiscontinuity;
    m_store.reserve(kStoreStart_bytes);
    AVPacket* packet = av_packet_alloc();
    bool mediaRead = false;
    while (packet && !DemuxInterrupted() && av_read_frame(m_pFormat, packet) >= 0) {
        if (packet->stream_index == m_nVideoStream || packet->stream_index == m_nAudioStream) {
            mediaRead = true;
            AddToExtent(packet);
        }
        if (m_bRebase && (packet->stream_index == m_nVideoStream || packet->stream_index == m_nAudioStream))
            RebaseOn(packet);
        if (packet->stream_index == m_nVideoStream) {
            m_bVideoRead = true;
            ConvertVideo(packet);
        } else if (packet->stream_index == m_nAudioStream) {
            // Sound without pictures is on its own clock, from its first packet.
            if (m_nVideoStream < 0 && m_nBaseDts < 0)
                BaseOn(packet);
            ConvertAudio(packet);
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    // A block stopped or out of time is not played as whole.
    if (DemuxInterrupted()) {
        SdkLog(3, kPullLogTag, "hls block demultiplexing interrupted");
        return -5;
    }
    if (!mediaRead) {
        SdkLog(4, kPullLogTag, "hls block holds no picture or sound");
        return -4;
    }
    InterleaveByTime();
    SdkLog(1, kPullLogTag, "after av_read_frame, frames=[%zu]", m_frames.size());
    return 0;
}

void CHlsClient::InterleaveByTime()
{
    const auto time = [](const StoredFrame& stored) { return stored.time_ms; };
    std::vector<StoredFrame> pictures;
    std::vector<StoredFrame> sound;
    for (StoredFrame& stored : m_frames) {
        // Sound decoded before the block's first key picture had no clock to be placed on.
        if (!stored.frame.isVideo && stored.soundPts != AV_NOPTS_VALUE) {
            stored.time_ms = AudioTime(stored.soundPts);
            stored.frame.timeStamp = static_cast<uint64_t>(std::max<int64_t>(stored.time_ms, 0));
        }
        (stored.frame.isVideo ? pictures : sound).push_back(stored);
    }
    m_frames.clear();
    m_keyFrames.clear();
    size_t nextSound = 0;
    // Where the pictures start at this block (an open, a seek, a block after one lost), the sound
    // that starts before its first key picture has no picture to be heard with (at the
    // recording's start, the encoder's priming), as over RTMP.
    if (!m_bBlockContinues && m_nVideoStream >= 0)
        while (nextSound < sound.size() && (pictures.empty() || time(sound[nextSound]) < time(pictures.front())))
            ++nextSound;
    // Sound without pictures begins anywhere: a seek starts at the sound frame of its target.
    if (m_nVideoStream < 0)
        for (size_t i = nextSound; i < sound.size(); ++i)
            m_keyFrames.push_back(KeyFrameEntry{i - nextSound, time(sound[i])});
    for (const StoredFrame& picture : pictures) {
        for (; nextSound < sound.size() && time(sound[nextSound]) < time(picture); ++nextSound)
            m_frames.push_back(sound[nextSound]);
        if (picture.frame.keyFrame)
            m_keyFrames.push_back(KeyFrameEntry{m_frames.size(), time(picture)});
        m_frames.push_back(picture);
    }
    m_frames.insert(m_frames.end(), sound.begin() + static_cast<long>(nextSound), sound.end());
}

void CHlsClient::AddToExtent(const AVPacket* packet)
{
    const AVStream* stream = m_pFormat->streams[packet->stream_index];
    const int64_t time = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    if (time == AV_NOPTS_VALUE)
        return;
    int64_t duration = packet->duration;
    const AVRational rate = stream->r_frame_rate;
    if (duration <= 0 && packet->stream_index == m_nVideoStream && rate.num > 0 && rate.den > 0)
        duration = av_rescale_q(1, AVRational{rate.den, rate.num}, stream->time_base);
    constexpr AVRational kMs{1, 1000};
    const int64_t start_ms = av_rescale_q(time, stream->time_base, kMs);
    m_extent.Add(packet->stream_index == m_nVideoStream ? HlsBlockExtent::kVideo : HlsBlockExtent::kSound, start_ms,
                 start_ms + av_rescale_q(std::max<int64_t>(duration, 0), stream->time_base, kMs), packet->pos >= 0,
                 (packet->flags & AV_PKT_FLAG_CORRUPT) != 0);
}

int64_t CHlsClient::SegmentStart_ms() const
{
    return m_nCurrentSegment < static_cast<int>(m_timeline.starts_ms.size())
               ? m_timeline.starts_ms[static_cast<size_t>(m_nCurrentSegment)]
               : 0;
}

int32_t CHlsClient::SegmentDiscontinuity() const
{
    return m_playlist && m_nCurrentSegment < static_cast<int>(m_playlist->segments.size())
               ? m_playlist->segments[static_cast<size_t>(m_nCurrentSegment)].discontinuity
               : 0;
}

int CHlsClient::ClockStream() const
{
    return m_nVideoStream >= 0 ? m_nVideoStream : m_nAudioStream;
}

void CHlsClient::BaseOn(const AVPacket* packet)
{
    const int64_t time = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    if (time == AV_NOPTS_VALUE)
        return;
    m_nBaseDts = av_rescale_q(time, m_pFormat->streams[packet->stream_index]->time_base,
                              m_pFormat->streams[ClockStream()]->time_base);
    m_nBaseOffset_ms = SegmentStart_ms();
    m_nBaseDiscontinuity = SegmentDiscontinuity();
}

void CHlsClient::RebaseOn(const AVPacket* packet)
{
    const int64_t time = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    if (time == AV_NOPTS_VALUE || ClockStream() < 0)
        return;
    m_nBaseDts = av_rescale_q(time, m_pFormat->streams[packet->stream_index]->time_base,
                              m_pFormat->streams[ClockStream()]->time_base);
    m_nBaseOffset_ms = SegmentStart_ms();
    m_nBaseDiscontinuity = SegmentDiscontinuity();
    m_bRebase = false;
    SdkLog(3, kPullLogTag, "hls discontinuity: segment %d starts a new time line at %lld ms", m_nCurrentSegment,
           static_cast<long long>(m_nBaseOffset_ms));
}

int64_t CHlsClient::VideoTime(const AVPacket* packet, bool key)
{
    // Every picture at its own stamp: a camera's pictures need not be evenly spaced. One without
    // a stamp stands with the one before.
    const AVStream* stream = m_pFormat->streams[m_nVideoStream];
    const int64_t dts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    if (dts == AV_NOPTS_VALUE || m_nBaseDts < 0)
        return m_nLastTime_ms;
    const int64_t time_ms = av_rescale_q(dts - m_nBaseDts, stream->time_base, AVRational{1, 1000}) + m_nBaseOffset_ms;
    if (key)
        SdkLog(3, kPullLogTag, "cur=%lld, total=%lld", static_cast<long long>(time_ms),
               static_cast<long long>(m_timeline.total_ms));
    return time_ms;
}

void CHlsClient::ConvertVideo(AVPacket* packet)
{
    const bool key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
    if (key) {
        const int64_t dts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        if (m_nBaseDts < 0 && dts != AV_NOPTS_VALUE)
            BaseOn(packet);
        m_bKeyFrameSeen = true;
    }
    Corv_Play_Frame frame = {};
    frame.isVideo = 1;
    frame.keyFrame = key ? 1 : 0;
    frame.encType = m_bHevc ? 1 : 0;
    m_nLastTime_ms = VideoTime(packet, key);
    // With B-frames a picture is shown after it is decoded.
    int64_t offset_ms = 0;
    if (packet->pts != AV_NOPTS_VALUE && packet->dts != AV_NOPTS_VALUE && packet->pts > packet->dts)
        offset_ms = std::min<int64_t>(
            av_rescale_q(packet->pts - packet->dts, m_pFormat->streams[m_nVideoStream]->time_base, AVRational{1, 1000}),
            INT16_MAX);
    frame.timeStamp = static_cast<uint64_t>(m_nLastTime_ms + offset_ms);
    frame.compositionOffset_ms = static_cast<int16_t>(offset_ms);
    if (!m_bKeyFrameSeen)
        return;
    if (m_nLengthSize == 0) {
        StoreFrame(frame, m_nLastTime_ms, packet->data, static_cast<size_t>(packet->size));
        return;
    }
    // Length-prefixed samples become Annex B, each key frame behind the parameter sets.
    m_conversion.clear();
    m_conversion.reserve(static_cast<size_t>(packet->size) + m_paramSets.size() + 64);
    if (key)
        m_conversion.insert(m_conversion.end(), m_paramSets.begin(), m_paramSets.end());
    if (!HlsSampleToAnnexB(packet->data, packet->size, m_nLengthSize, m_conversion)) {
        SdkLog(4, kPullLogTag, "hls video sample with a bad NAL length dropped");
        return;
    }
    StoreFrame(frame, m_nLastTime_ms, m_conversion.data(), m_conversion.size());
}

int64_t CHlsClient::AudioTime(int64_t pts) const
{
    if (pts == AV_NOPTS_VALUE || m_nBaseDts < 0 || ClockStream() < 0)
        return m_nLastTime_ms;
    constexpr AVRational kMs{1, 1000};
    return av_rescale_q(pts, m_pFormat->streams[m_nAudioStream]->time_base, kMs) -
           av_rescale_q(m_nBaseDts, m_pFormat->streams[ClockStream()]->time_base, kMs) + m_nBaseOffset_ms;
}

void CHlsClient::ConvertAudio(AVPacket* packet)
{
    if (avcodec_send_packet(m_pAudioDecoder, packet) < 0) {
        SdkLog(4, kPullLogTag, "Error decoding audio frame");
        return;
    }
    while (avcodec_receive_frame(m_pAudioDecoder, m_pAudioFrame) == 0) {
        // MP3's decoder gives the first frame after a change of rate the old one; its context
        // holds the rate the frame was decoded at.
        if (m_pAudioDecoder->sample_rate > 0)
            m_pAudioFrame->sample_rate = m_pAudioDecoder->sample_rate;
        const int channels = m_pAudioFrame->ch_layout.nb_channels;
        const int rate = m_pAudioFrame->sample_rate;
        // Each frame in its own format: a segment whose sound changes its channels or rate on
        // the way (two encodes back to back) plays on in the new one.
        const int bytes = m_pcmFromFrame.Convert(m_pAudioFrame, 0, 0, m_pcm);
        const int64_t pts = m_pAudioFrame->best_effort_timestamp;
        // A frame the decoder could not stamp follows the one before.
        const int64_t time_ms = pts == AV_NOPTS_VALUE && m_nNextSound_ms >= 0 ? m_nNextSound_ms : AudioTime(pts);
        if (rate > 0)
            m_nNextSound_ms = time_ms + m_pAudioFrame->nb_samples * int64_t{1000} / rate;
        av_frame_unref(m_pAudioFrame);
        // Sound demultiplexed ahead of the block's first key picture is kept for now: whether it
        // is heard before that picture is told by its time (InterleaveByTime).
        if (bytes <= 0)
            continue;
        Corv_Play_Frame frame = {};
        frame.isVideo = 0;
        frame.keyFrame = 0;
        frame.encType = 2;
        frame.bitsPerSample = 16;
        frame.samplesPerSec = rate;
        frame.channels = channels;
        frame.timeStamp = static_cast<uint64_t>(std::max<int64_t>(time_ms, 0));
        StoreFrame(frame, time_ms, m_pcm.data(), static_cast<size_t>(bytes), pts);
    }
}

void CHlsClient::StoreFrame(const Corv_Play_Frame& frame, int64_t time_ms, const uint8_t* data, size_t size,
                            int64_t soundPts)
{
    if (size == 0 || size > static_cast<size_t>(INT32_MAX))
        return;
    StoredFrame stored;
    stored.offset = m_store.size();
    stored.frame = frame;
    stored.frame.data = nullptr;
    stored.frame.size = static_cast<int32_t>(size);
    stored.time_ms = time_ms;
    stored.soundPts = soundPts;
    if (m_store.size() + size > m_store.capacity())
        m_store.reserve((m_store.size() + size) * 3 / 2);
    m_store.insert(m_store.end(), data, data + size);
    m_frames.push_back(stored);
}
