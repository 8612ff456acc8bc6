/*
 * Writes one recording through libavformat, passing video samples on as packets and encoding PCM
 * to AAC. Create opens the output; one header call, with video or for sound alone, then adds the
 * tracks and sets m_headerWritten, without which samples, PCM and the trailer are turned away. PCM
 * gathers in m_pcm until EncodeChunk can take a whole chunk, convert it to the encoder's sample
 * format and let DrainEncoder write the packets. Both tracks go through
 * av_interleaved_write_frame, which orders their packets by time. WriteTrailer encodes the
 * remaining sound, flushes the encoder and finishes the container.
 */
#include "Mp4Writer.h"

#include "ConfigRecords.h"
#include "PlaySdkLogTag.h"
#include "RaslPictures.h"
#include "SdkLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Only stated in the stream's parameters: the video is not encoded here.
constexpr int kVideoBitRate = 400000;
constexpr int kAudioBitRate = 64000;
// 90 ticks make a millisecond, hence the factor 90 wherever video times are converted.
constexpr AVRational kVideoPtsUnit{1, 90000};
// A first sample's length before any step is known: a picture at 25 per second.
constexpr int64_t kFirstVideoStep_ms = 40;
constexpr int kVariableFrameSamples = 10000;
constexpr int kExtradataZeroBytes = 32;

bool WantsVideoGlobalHeader(const AVOutputFormat* format)
{
    const char* name = format->name;
    return std::strcmp(name, "mp4") == 0 || std::strcmp(name, "mov") == 0 || std::strcmp(name, "3gp") == 0;
}

} // namespace

std::unique_ptr<Mp4Writer> Mp4Writer::Create(const char* path)
{
    if (!path || !*path)
        return nullptr;
    // The constructor is private, which std::make_unique could not call. Each early return below
    // destroys the writer, and Free releases what was made so far.
    std::unique_ptr<Mp4Writer> writer(new Mp4Writer);
    // The container is guessed from the extension of path; an unknown one leaves m_format null.
    avformat_alloc_output_context2(&writer->m_format, nullptr, nullptr, path);
    if (!writer->m_format || !writer->m_format->oformat)
        return nullptr;
    av_dump_format(writer->m_format, 0, path, 1);
    // Formats flagged AVFMT_NOFILE do their own input and output and must not be given a pb.
    if (!(writer->m_format->oformat->flags & AVFMT_NOFILE)) {
        const int opened = avio_open(&writer->m_format->pb, path, AVIO_FLAG_WRITE);
        if (opened < 0) {
            SdkLog(4, kPlaySdkLogTag, "Could not open '%s': %d", path, opened);
            return nullptr;
        }
    }
    return writer;
}

Mp4Writer::~Mp4Writer()
{
    Free();
}

void Mp4Writer::Free()
{
    // These calls accept null and reset the pointer, so a writer that got only part of the way is
    // freed by the same code. No trailer is written here: WriteTrailer has to come first for a
    // finished file.
    avcodec_free_context(&m_audioEncoder);
    av_frame_free(&m_audioFrame);
    av_frame_free(&m_tmpFrame);
    swr_free(&m_resampler);
    if (m_format) {
        // The file is closed while the context that holds its handle still exists.
        if (!(m_format->oformat->flags & AVFMT_NOFILE))
            avio_closep(&m_format->pb);
        avformat_free_context(m_format); // frees the streams with their extradata
        m_format = nullptr;
    }
}

int Mp4Writer::fmtOut_write_header(const uint8_t* prefix, int length, const ParamSetTable& table, int codec, int width,
                                   int height, int audioRate, int audioChannels)
{
    // Streams and encoders are added once: a header tried again would add them anew each time.
    if (m_headerTried)
        return -1;
    // Readers open a track only by its configuration record: sets that make none (damaged) do
    // not begin the file.
    const bool hevc = codec == kEncTypeH265;
    uint8_t record[kConfigRecordBytes] = {};
    int recordBytes = 0;
    if ((hevc ? BuildHevcConfig(prefix, table, record, kConfigRecordBytes, recordBytes)
              : BuildAvcConfig(prefix, table, record, kConfigRecordBytes, recordBytes)) != 0)
        return kNoConfigRecord;
    // Set only after the record was built, so that kNoConfigRecord leaves the writer open to
    // another try.
    m_headerTried = true;
    m_prefix.assign(prefix, prefix + length);
    m_table = table;
    // These sets are in the configuration record already, so a first key picture that brings the
    // same ones is written unchanged.
    m_setsInForce = LengthPrefixedSets(prefix, table);
    m_hevc = hevc;
    AddVideoStream(m_hevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264, width, height, record, recordBytes);
    AddAudioStream(audioRate > 0 ? audioRate : 8000, audioChannels > 0 ? audioChannels : 1);
    m_audioReady = m_audioStream && OpenAudio();
    if (!m_videoStream) {
        m_failure = "no video stream could be made";
        return -1;
    }
    return WriteContainerHeader();
}

int Mp4Writer::WriteSoundHeader(int audioRate, int audioChannels)
{
    if (m_headerTried)
        return -1;
    m_headerTried = true;
    AddAudioStream(audioRate > 0 ? audioRate : 8000, audioChannels > 0 ? audioChannels : 1);
    m_audioReady = m_audioStream && OpenAudio();
    // Sound is all this file would hold, so an encoder that fails ends the attempt; beside video
    // it only leaves m_audioReady false.
    if (!m_audioReady) {
        m_failure = "no sound track could be made";
        return -1;
    }
    m_soundAlone = true;
    return WriteContainerHeader();
}

int Mp4Writer::WriteContainerHeader()
{
    // The muxer may replace the streams' time bases here, which is why packets are later rescaled
    // to the stream's time_base and not to the one asked for.
    const int written = avformat_write_header(m_format, nullptr);
    if (written < 0) {
        char reason[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(written, reason, sizeof(reason));
        m_failure = std::string("the container header could not be written (") + reason + ")";
        SdkLog(4, kPlaySdkLogTag, "Error occurred when opening output file");
        return written;
    }
    m_headerWritten = true;
    SdkLog(2, kPlaySdkLogTag, "fmtOut_write_header!!!!");
    return 0;
}

void Mp4Writer::AddVideoStream(int codecId, int width, int height, const uint8_t* record, int recordBytes)
{
    m_videoStream = avformat_new_stream(m_format, nullptr);
    if (!m_videoStream) {
        SdkLog(4, kPlaySdkLogTag, "Could not alloc stream");
        return;
    }
    m_videoStream->id = static_cast<int>(m_format->nb_streams) - 1;
    m_videoStream->time_base = kVideoPtsUnit;
    AVCodecParameters* parameters = m_videoStream->codecpar;
    parameters->codec_type = AVMEDIA_TYPE_VIDEO;
    parameters->codec_id = static_cast<AVCodecID>(codecId);
    parameters->bit_rate = kVideoBitRate;
    parameters->width = width;
    parameters->height = height;
    parameters->format = AV_PIX_FMT_YUV420P;
    // Names the sample entry hvc1 explicitly, where the muxer would otherwise choose hev1.
    if (codecId == AV_CODEC_ID_HEVC)
        parameters->codec_tag = MKTAG('h', 'v', 'c', '1');
    // FFmpeg requires zeroed padding behind extradata, not counted in extradata_size. The memory
    // has to come from the av_malloc family, because the format context frees it.
    const int padding = std::max(kExtradataZeroBytes, AV_INPUT_BUFFER_PADDING_SIZE);
    parameters->extradata = static_cast<uint8_t*>(av_mallocz(static_cast<size_t>(recordBytes + padding)));
    if (parameters->extradata) {
        std::memcpy(parameters->extradata, record, static_cast<size_t>(recordBytes));
        parameters->extradata_size = recordBytes;
    }
    // An empty m_setsInForce differs from whatever sets the key picture brings, so
    // fmtOut_add_video_frame puts them into its sample.
    if (!parameters->extradata)
        m_setsInForce.clear(); // the first key picture carries its sets

    m_videoGlobalHeader = WantsVideoGlobalHeader(m_format->oformat);
}

void Mp4Writer::AddAudioStream(int rate, int channels)
{
    // Looked up before the stream is made: without an AAC encoder no track is added and
    // m_audioStream stays null.
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!encoder) {
        SdkLog(4, kPlaySdkLogTag, "Could not find encoder for '%s'", avcodec_get_name(AV_CODEC_ID_AAC));
        return;
    }
    m_audioStream = avformat_new_stream(m_format, nullptr);
    if (!m_audioStream) {
        SdkLog(4, kPlaySdkLogTag, "Could not allocate stream");
        return;
    }
    m_audioStream->id = static_cast<int>(m_format->nb_streams) - 1;
    m_rate = rate;
    m_channels = channels;
    m_audioStream->time_base = AVRational{1, rate};
    if (!OpenAudioEncoder(encoder))
        SdkLog(4, kPlaySdkLogTag, "the recording's sound (%d channels at %d Hz) cannot be encoded", channels, rate);
}

bool Mp4Writer::OpenAudioEncoder(const AVCodec* encoder)
{
    // The channels' own layout first; of more channels than the encoder has a layout for, the
    // first 8 (7.1), 6 (5.1), 2 or 1 go in, whichever it takes first.
    std::vector<int> counts{m_channels};
    // PCM of 10 channels is tried as 10, 8, 6, 2 and 1; stereo as 2 and 1.
    for (int fewer : {8, 6, 2, 1})
        if (fewer < m_channels)
            counts.push_back(fewer);
    for (int count : counts) {
        // Each try gets a fresh context, as one that failed to open is not to be used again.
        m_audioEncoder = avcodec_alloc_context3(encoder);
        if (!m_audioEncoder) {
            SdkLog(4, kPlaySdkLogTag, "Could not alloc an encoding context");
            return false;
        }
        m_audioEncoder->sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
        m_audioEncoder->bit_rate = kAudioBitRate;
        m_audioEncoder->sample_rate = m_rate;
        av_channel_layout_default(&m_audioEncoder->ch_layout, count);
        m_audioEncoder->time_base = AVRational{1, m_rate};
        // Such containers, MP4 among them, keep the codec configuration in the header instead of
        // the packets. The flag works only if set before avcodec_open2.
        if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
            m_audioEncoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(m_audioEncoder, nullptr, nullptr) >= 0) {
            if (count != m_channels)
                SdkLog(3, kPlaySdkLogTag, "the recording's sound of %d channels keeps its first %d", m_channels, count);
            m_recordedChannels = count;
            return true;
        }
        avcodec_free_context(&m_audioEncoder);
    }
    return false;
}

bool Mp4Writer::OpenAudio()
{
    if (!m_audioEncoder)
        return false;
    // frame_size is filled in by avcodec_open2, so this can be read only after OpenAudioEncoder
    // succeeded.
    const int frameSize = (m_audioEncoder->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)
                              ? kVariableFrameSamples
                              : m_audioEncoder->frame_size;
    // A chunk of 1024 stereo samples takes 4096 bytes, under the 8192 floor; with 8 channels it
    // takes 16384 and the buffer grows to that.
    m_frameSamples = frameSize;
    // Every channel's chunk fits, however many channels there are.
    m_pcm.assign(static_cast<size_t>(std::max(kPcmBufferBytes, frameSize * m_channels * 2)), 0);
    m_audioFrame = av_frame_alloc();
    m_tmpFrame = av_frame_alloc();
    if (!m_audioFrame || !m_tmpFrame) {
        SdkLog(4, kPlaySdkLogTag, "Error allocating an audio frame");
        return false;
    }
    // Laid out for the recorded channels, not the added ones: EncodeChunk has removed the surplus
    // before the resampler sees the sound, so only the sample format is left to convert.
    AVChannelLayout pcmLayout{}; // a native layout: nothing to free
    av_channel_layout_default(&pcmLayout, m_recordedChannels);
    // m_tmpFrame takes the interleaved 16-bit input of the resampler, m_audioFrame its output in
    // the encoder's format.
    for (AVFrame* frame : {m_audioFrame, m_tmpFrame}) {
        const bool pcm = frame == m_tmpFrame;
        frame->format = pcm ? AV_SAMPLE_FMT_S16 : m_audioEncoder->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, pcm ? &pcmLayout : &m_audioEncoder->ch_layout);
        frame->sample_rate = m_rate;
        frame->nb_samples = frameSize;
        // av_frame_get_buffer sizes the memory from the format, layout and nb_samples set above.
        // It is made for a full frame; a shorter chunk later only lowers nb_samples.
        if (av_frame_get_buffer(frame, 0) < 0) {
            SdkLog(4, kPlaySdkLogTag, "Error allocating an audio buffer");
            return false;
        }
    }
    // Carries the opened encoder's settings, with its AAC configuration, into the track, so it has
    // to come after the encoder is opened and before the container header.
    if (avcodec_parameters_from_context(m_audioStream->codecpar, m_audioEncoder) < 0) {
        SdkLog(4, kPlaySdkLogTag, "Could not copy the stream parameters");
        return false;
    }
    if (swr_alloc_set_opts2(&m_resampler, &m_audioEncoder->ch_layout, m_audioEncoder->sample_fmt, m_rate, &pcmLayout,
                            AV_SAMPLE_FMT_S16, m_rate, 0, nullptr) < 0 ||
        !m_resampler) {
        SdkLog(4, kPlaySdkLogTag, "Could not allocate resampler context");
        return false;
    }
    // The options set above take effect only with swr_init.
    if (swr_init(m_resampler) < 0) {
        SdkLog(4, kPlaySdkLogTag, "Failed to initialize the resampling context");
        return false;
    }
    return true;
}

std::vector<uint8_t> Mp4Writer::LengthPrefixedSets(const uint8_t* prefix, const ParamSetTable& table)
{
    std::vector<uint8_t> sets;
    for (int i = 0; i < table.count; ++i) {
        const uint32_t unit = static_cast<uint32_t>(table.length[i]);
        // Big-endian, as in the samples themselves: a set of 300 bytes is preceded by 00 00 01 2C.
        const uint8_t lengthBytes[4] = {static_cast<uint8_t>(unit >> 24), static_cast<uint8_t>(unit >> 16),
                                        static_cast<uint8_t>(unit >> 8), static_cast<uint8_t>(unit)};
        sets.insert(sets.end(), lengthBytes, lengthBytes + 4);
        sets.insert(sets.end(), prefix + table.position[i], prefix + table.position[i] + unit);
    }
    return sets;
}

bool Mp4Writer::fmtOut_add_video_frame(const uint8_t* sample, int size, uint64_t time_ms, uint64_t decodeTime_ms,
                                       bool keyFrame, const std::vector<uint8_t>& parameterSets)
{
    if (!m_headerWritten || !m_videoStream || size <= 0)
        return false;
    if (!m_hasFirstVideo) {
        m_hasFirstVideo = true;
        // Every later time is counted from this one, which puts the first picture at 0.
        m_firstVideo_ms = time_ms;
        m_videoStep_ms = kFirstVideoStep_ms;
    } else if (decodeTime_ms > m_lastVideoDecode_ms) {
        // Decode times give the length because they advance in file order while display times jump
        // with B-frames. One that repeats or goes back leaves the former step standing, so a
        // duration is never zero or negative.
        m_videoStep_ms = static_cast<int64_t>(decodeTime_ms - m_lastVideoDecode_ms);
    }
    m_lastVideoDecode_ms = decodeTime_ms;
    const bool setsChange = keyFrame && !parameterSets.empty() && parameterSets != m_setsInForce;
    // Only a sample that has to change is copied, since the caller's bytes are const; all others
    // go to the muxer without a copy made here.
    if (setsChange || (keyFrame && m_newPosition && m_hevc)) {
        m_sampleCopy.clear();
        if (setsChange) {
            // The sets stand in front of the picture's own units. Both are length-prefixed, so
            // joined they still form one valid sample.
            m_sampleCopy = parameterSets;
            m_setsInForce = parameterSets;
        }
        m_sampleCopy.insert(m_sampleCopy.end(), sample, sample + size);
        if (m_newPosition && m_hevc)
            MarkBrokenLink(m_sampleCopy.data(), static_cast<int>(m_sampleCopy.size()));
        sample = m_sampleCopy.data();
        size = static_cast<int>(m_sampleCopy.size());
    }
    // Cleared by whichever sample comes next, key picture or not, so the mark never reaches a
    // later one.
    m_newPosition = false;
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return false;
    // The packet only points at the bytes and owns no buffer. The muxer copies such data when it
    // has to queue it, so the sample need only live until this call returns.
    packet->data = const_cast<uint8_t*>(sample);
    packet->size = size;
    packet->stream_index = m_videoStream->index;
    // Signed: with B-frames the first pictures are decoded before the first one is shown.
    const int64_t first = static_cast<int64_t>(m_firstVideo_ms);
    // With the first picture shown at 1000 ms, one shown at 1040 gets 40 * 90 = 3600 ticks, and a
    // decode time of 960 gives -3600, both before rescaling to the stream's time base.
    packet->pts = av_rescale_q((static_cast<int64_t>(time_ms) - first) * 90, kVideoPtsUnit, m_videoStream->time_base);
    packet->dts =
        av_rescale_q((static_cast<int64_t>(decodeTime_ms) - first) * 90, kVideoPtsUnit, m_videoStream->time_base);
    packet->duration = av_rescale_q(m_videoStep_ms * 90, kVideoPtsUnit, m_videoStream->time_base);
    if (keyFrame)
        packet->flags |= AV_PKT_FLAG_KEY;
    // The call takes over the packet's contents even when it fails, so only the empty packet is
    // left to free below.
    const bool written = av_interleaved_write_frame(m_format, packet) >= 0;
    if (!written)
        SdkLog(4, kPlaySdkLogTag, "Error while writing video frame");
    m_picturesWritten += written ? 1 : 0;
    av_packet_free(&packet);
    return written;
}

void Mp4Writer::AddPcm(const uint8_t* data, int size)
{
    if (!m_headerWritten || !data || size <= 0)
        return;
    if (!m_audioReady) { // a sound the encoder did not take: the file has no sound of it
        ++m_refusedSound;
        return;
    }
    // Two bytes per sample and channel, counted in the channels added: 1024 stereo samples are
    // 4096 bytes.
    const int chunkBytes = m_frameSamples * m_channels * 2;
    const int capacity = static_cast<int>(m_pcm.size());
    // Whatever the addition's size, the buffer only ever takes what fits, and every complete
    // chunk is encoded before more is taken.
    while (size > 0) {
        // The loop below leaves less than a chunk and the buffer holds at least one, so taken is
        // above 0 and the loop ends. Of 10000 mono bytes with 2048-byte chunks, 8192 are taken and
        // encoded as four chunks, then 1808 stay waiting.
        const int taken = std::min(size, capacity - m_pcmBytes);
        std::memcpy(m_pcm.data() + m_pcmBytes, data, static_cast<size_t>(taken));
        m_pcmBytes += taken;
        data += taken;
        size -= taken;
        while (m_pcmBytes >= chunkBytes)
            EncodeChunk(m_frameSamples);
    }
}

void Mp4Writer::StartPcmAt(uint64_t offset_ms)
{
    // Kept in samples like the encoder's time stamps: 500 ms at 8000 Hz is 4000.
    m_pcmStartPts = static_cast<int64_t>(offset_ms) * m_rate / 1000;
}

void Mp4Writer::EncodeChunk(int samples)
{
    const int chunkBytes = samples * m_channels * 2;
    const bool copied = av_frame_make_writable(m_tmpFrame) >= 0;
    if (copied) {
        m_tmpFrame->nb_samples = samples;
        if (m_recordedChannels == m_channels) {
            std::memcpy(m_tmpFrame->data[0], m_pcm.data(), static_cast<size_t>(chunkBytes));
        } else {
            // Samples are interleaved, so the surplus is cut from each one: of 10 channels with 8
            // recorded, the first 16 of every 20 bytes are copied.
            const size_t kept = static_cast<size_t>(m_recordedChannels) * 2;
            for (int i = 0; i < samples; ++i)
                std::memcpy(m_tmpFrame->data[0] + static_cast<size_t>(i) * kept,
                            m_pcm.data() + static_cast<size_t>(i) * m_channels * 2, kept);
        }
    }
    // Taken from the buffer in any case: a chunk that cannot be encoded is lost, not retried.
    m_pcmBytes -= chunkBytes;
    // memmove, as the rest may overlap its new place when more than one chunk was buffered.
    std::memmove(m_pcm.data(), m_pcm.data() + chunkBytes, static_cast<size_t>(m_pcmBytes));
    if (!copied)
        return;
    m_tmpFrame->pts = m_nextPts;
    m_nextPts += samples;
    // Input and output rates are equal, so this is samples plus whatever the resampler still
    // holds.
    const int outSamples =
        static_cast<int>(av_rescale_rnd(swr_get_delay(m_resampler, m_rate) + samples, m_rate, m_rate, AV_ROUND_UP));
    // The encoder may still hold a reference to the buffer of the frame sent before; this gives
    // the frame a buffer of its own before it is overwritten.
    if (av_frame_make_writable(m_audioFrame) < 0)
        return;
    const int converted = swr_convert(m_resampler, m_audioFrame->data, outSamples,
                                      const_cast<const uint8_t**>(m_tmpFrame->data), samples);
    if (converted < 0) {
        SdkLog(4, kPlaySdkLogTag, "Error while converting");
        ++m_refusedSound;
        return;
    }
    m_audioFrame->nb_samples = converted;
    // Time follows from the samples counted, not from input time stamps, so the chunks join
    // without gaps: starting at 4000, the third chunk of 1024 begins at 6048.
    m_audioFrame->pts = av_rescale_q(m_pcmStartPts + m_samplesCount, AVRational{1, m_rate}, m_audioEncoder->time_base);
    // Counted before the frame is sent, so a chunk the encoder refuses still takes up its time and
    // later sound keeps its place.
    m_samplesCount += converted;
    if (avcodec_send_frame(m_audioEncoder, m_audioFrame) < 0) {
        SdkLog(4, kPlaySdkLogTag, "Error encoding audio frame");
        ++m_refusedSound;
        return;
    }
    DrainEncoder();
}

void Mp4Writer::DrainEncoder()
{
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return;
    // One frame sent may yield no packet or several, so packets are taken until the encoder has no
    // more to give.
    while (avcodec_receive_packet(m_audioEncoder, packet) == 0) {
        // The encoder counts in 1/m_rate; the stream's base may have been changed by the header.
        av_packet_rescale_ts(packet, m_audioEncoder->time_base, m_audioStream->time_base);
        packet->stream_index = m_audioStream->index;
        if (av_interleaved_write_frame(m_format, packet) < 0) {
            SdkLog(4, kPlaySdkLogTag, "Error while writing audio frame");
            ++m_refusedSound;
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
}

int Mp4Writer::TakeRefusedSound()
{
    const int refused = m_refusedSound;
    m_refusedSound = 0;
    return refused;
}

int Mp4Writer::WriteTrailer()
{
    if (!m_headerWritten)
        return -1;
    // The sound short of a whole chunk is the end of the recording's sound too, where the
    // encoder takes a shorter last frame.
    const int sampleBytes = m_channels * 2;
    // With stereo, 1000 pending bytes become a last chunk of 250 samples. Without the capability
    // they are left out, as such an encoder accepts full frames only.
    if (m_audioReady && m_pcmBytes >= sampleBytes &&
        (m_audioEncoder->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME))
        EncodeChunk(m_pcmBytes / sampleBytes);
    // The encoder keeps the last frames back until told the audio has ended.
    if (m_audioReady && m_samplesCount > 0 && avcodec_send_frame(m_audioEncoder, nullptr) == 0)
        DrainEncoder();
    // Has to follow the flush above, since no packet may be written after the trailer.
    const int result = av_write_trailer(m_format);
    // Later samples, PCM and a second call are turned away from here on. m_headerTried stays set,
    // so the writer cannot begin another file.
    m_headerWritten = false;
    return result;
}
