/*
 * Encodes generated pictures and a sine tone, muxes them into a file or URL, and keeps a copy of
 * the video packets it hands to the muxer. Start runs Write on a thread of its own; Stop raises a
 * flag that the picture loop checks, then joins. ReferenceMd5 decodes the kept packets into one
 * digest per picture, which what a receiver got can be compared with, and DecodeAnnexBMd5 gives
 * the same kind of digests for a raw H.264 stream. The writing thread and ReferenceMd5 share the
 * packets and the extradata under m_lock.
 */
#include "FlvPublisher.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/md5.h>
#include <libavutil/opt.h>
}

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The pattern moves with index, so neighbouring pictures get different digests; values wrap at
// 256, so luma at (10, 5) is 21 in picture 2 and 315 & 0xFF = 59 in picture 100. Flat pictures are
// all alike.
void FillPicture(AVFrame* picture, int index, bool flat)
{
    // The encoder may still hold a reference to the last picture's buffer; this gives the frame a
    // buffer of its own before it is overwritten.
    av_frame_make_writable(picture);
    if (flat) {
        // Black in limited-range YUV: luma 16, both chroma planes at their midpoint.
        const uint8_t black[3] = {16, 128, 128};
        for (int plane = 0; plane < 3; ++plane)
            for (int y = 0; y < (plane == 0 ? picture->height : picture->height / 2); ++y)
                memset(picture->data[plane] + y * picture->linesize[plane], black[plane],
                       static_cast<size_t>(plane == 0 ? picture->width : picture->width / 2));
        return;
    }
    for (int y = 0; y < picture->height; ++y)
        for (int x = 0; x < picture->width; ++x)
            picture->data[0][y * picture->linesize[0] + x] = static_cast<uint8_t>((x + y + index * 3) & 0xFF);
    for (int y = 0; y < picture->height / 2; ++y)
        for (int x = 0; x < picture->width / 2; ++x) {
            picture->data[1][y * picture->linesize[1] + x] = static_cast<uint8_t>((x * 2 + index) & 0xFF);
            picture->data[2][y * picture->linesize[2] + x] = static_cast<uint8_t>((y * 2 + 128) & 0xFF);
        }
}

// Removes the SEI NAL units from an Annex B H.264 packet, in place.
void DropSei(AVPacket* packet)
{
    // The encoder may share the packet's buffer, so it must be writable before bytes are moved. On
    // failure the packet keeps its SEI.
    if (av_packet_make_writable(packet) < 0)
        return;
    uint8_t* const data = packet->data;
    const int size = packet->size;
    // Where each NAL unit begins: its start code, with the zero byte of a 4-byte one.
    std::vector<int> units;
    for (int i = 0; i + 3 <= size; ++i)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            // In 00 00 00 01 the three-byte pattern matches at i = 1, and stepping back one puts
            // the unit's beginning at 0.
            units.push_back(i > 0 && data[i - 1] == 0 ? i - 1 : i);
            i += 2;
        }
    // Bytes ahead of the first start code stay where they are; without a start code the packet
    // keeps its size.
    int out = units.empty() ? size : units[0];
    for (size_t u = 0; u < units.size(); ++u) {
        const int begin = units[u];
        const int end = u + 1 < units.size() ? units[u + 1] : size;
        const int header = data[begin] == 0 && data[begin + 1] == 0 && data[begin + 2] == 1 ? begin + 3 : begin + 4;
        // The low five bits of the header byte are the H.264 unit type: 0x06 gives 6, SEI, and is
        // skipped, while 0x65 gives 5, a key picture's slice, and is kept.
        if (header < end && (data[header] & 0x1F) == 6)
            continue;
        // The kept units close up over the dropped ones. out never passes begin, but the ranges
        // can overlap, hence memmove.
        std::memmove(data + out, data + begin, static_cast<size_t>(end - begin));
        out += end - begin;
    }
    packet->size = out;
}

} // namespace

std::string BytesMd5(const std::vector<uint8_t>& bytes)
{
    uint8_t digest[16] = {};
    av_md5_sum(digest, bytes.data(), static_cast<int>(bytes.size()));
    char text[33] = {};
    // Each call writes two digits and a terminator, which the next call overwrites; the last
    // terminator lands in text[32].
    for (int i = 0; i < 16; ++i)
        snprintf(text + 2 * i, 3, "%02x", digest[i]);
    return text;
}

namespace {

// Only the visible part of each row is hashed, since linesize may add padding that differs between
// decoders. Planes follow each other as in packed yuv420p: a 64x48 picture gives 3072 + 768 + 768
// = 4608 bytes.
std::string PictureMd5(const AVFrame* picture)
{
    std::vector<uint8_t> bytes;
    for (int plane = 0; plane < 3; ++plane) {
        const int w = plane == 0 ? picture->width : picture->width / 2;
        const int h = plane == 0 ? picture->height : picture->height / 2;
        for (int y = 0; y < h; ++y)
            bytes.insert(bytes.end(), picture->data[plane] + y * picture->linesize[plane],
                         picture->data[plane] + y * picture->linesize[plane] + w);
    }
    return BytesMd5(bytes);
}

// Takes out what the decoder has ready and ends when it wants more input or is finished, so it is
// called after each packet and again after the flush.
void Drain(AVCodecContext* decoder, AVFrame* picture, std::vector<std::string>& md5s)
{
    while (avcodec_receive_frame(decoder, picture) == 0)
        md5s.push_back(PictureMd5(picture));
}

} // namespace

FlvPublisher::~FlvPublisher()
{
    // Destroying a std::thread that is still joinable would end the program.
    Stop();
}

void FlvPublisher::Start(const std::string& target, const FlvPublishSpec& spec)
{
    // target and spec are captured by copy, so the caller's may go away at once; the object itself
    // must outlive the thread. Write's result is dropped here.
    m_thread = std::thread([this, target, spec] { Write(target, spec); });
}

void FlvPublisher::Stop()
{
    // The flag goes up before the join, or a run without a frame limit would never end. Neither
    // Start nor Write clears it, so a stopped publisher sends no more pictures.
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
}

// Once the format context exists, a failure only clears ok: later steps are skipped and control
// still reaches the cleanup, whose free functions accept null.
bool FlvPublisher::Write(const std::string& target, const FlvPublishSpec& spec)
{
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, spec.format.c_str(), target.c_str()) < 0)
        return false;
    const AVCodec* videoCodec = avcodec_find_encoder_by_name(spec.videoEncoder.c_str());
    const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    AVCodecContext* video = videoCodec ? avcodec_alloc_context3(videoCodec) : nullptr;
    AVCodecContext* audio = spec.audio && audioCodec ? avcodec_alloc_context3(audioCodec) : nullptr;
    AVFrame* picture = av_frame_alloc();
    AVFrame* sound = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // The video encoder is needed even when spec.video is false, because the picture loop paces
    // the sound.
    bool ok = video && picture && sound && packet && (!spec.audio || audio);
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    if (ok) {
        video->width = spec.width;
        video->height = spec.height;
        video->pix_fmt = AV_PIX_FMT_YUV420P;
        video->time_base = AVRational{1, spec.fps};
        video->framerate = AVRational{spec.fps, 1};
        video->gop_size = spec.keyInterval;
        video->max_b_frames = spec.bFrames;
        if (spec.globalHeader)
            video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(video->priv_data, "preset", spec.preset.c_str(), 0);
        if (spec.lowLatency)
            av_opt_set(video->priv_data, "tune", "zerolatency", 0);
        // Scene cut detection off keeps key frames at the interval the spec asks for. An encoder
        // refuses the option it does not know, and that result is ignored, so both can be set.
        av_opt_set(video->priv_data, "x264-params", "scenecut=0", 0);
        av_opt_set(video->priv_data, "x265-params", "scenecut=0:log-level=error", 0);
        ok = avcodec_open2(video, videoCodec, nullptr) == 0;
    }
    if (ok && audio) {
        audio->sample_rate = spec.audioRate;
        audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        av_channel_layout_default(&audio->ch_layout, spec.audioChannels);
        audio->bit_rate = 24000 * spec.audioChannels;
        audio->time_base = AVRational{1, spec.audioRate};
        audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = avcodec_open2(audio, audioCodec, nullptr) == 0;
    }
    if (ok) {
        if (spec.video) {
            videoStream = avformat_new_stream(format, nullptr);
            // Copied after avcodec_open2, which fills in the extradata that the muxer's header
            // needs.
            avcodec_parameters_from_context(videoStream->codecpar, video);
            videoStream->time_base = video->time_base;
        }
        if (audio) {
            audioStream = avformat_new_stream(format, nullptr);
            avcodec_parameters_from_context(audioStream->codecpar, audio);
            audioStream->time_base = audio->time_base;
        }
        std::lock_guard<std::mutex> guard(m_lock);
        m_extradata.assign(video->extradata, video->extradata + video->extradata_size);
        m_videoPackets.clear();
    }
    AVDictionary* options = nullptr;
    for (const auto& option : spec.muxerOptions)
        av_dict_set(&options, option.first.c_str(), option.second.c_str(), 0);
    // Muxers flagged AVFMT_NOFILE open their outputs themselves, so avio_open is left out for
    // them.
    ok = ok && ((format->oformat->flags & AVFMT_NOFILE) || avio_open(&format->pb, target.c_str(), AVIO_FLAG_WRITE) >= 0) &&
         avformat_write_header(format, &options) >= 0;
    av_dict_free(&options);
    // Kept apart from ok, which a later write can clear: the trailer is due whenever the header
    // was written.
    const bool headerWritten = ok;
    if (ok) {
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = spec.width;
        picture->height = spec.height;
        av_frame_get_buffer(picture, 0);
        if (audio) {
            sound->format = AV_SAMPLE_FMT_FLTP;
            // The AAC encoder sets its frame size when opened and expects frames of that many
            // samples.
            sound->nb_samples = audio->frame_size;
            sound->sample_rate = spec.audioRate;
            av_channel_layout_default(&sound->ch_layout, spec.audioChannels);
            av_frame_get_buffer(sound, 0);
        }
    }
    const auto start = std::chrono::steady_clock::now();
    int64_t audioSamples = 0;
    // One frame sent may yield no packet or several, so this empties the encoder after each send.
    auto writePackets = [&](AVCodecContext* encoder, AVStream* stream, bool isVideo) {
        while (ok && avcodec_receive_packet(encoder, packet) == 0) {
            if (!stream) { // the pictures still set the pace of a stream without video
                av_packet_unref(packet);
                continue;
            }
            if (isVideo && !spec.sei)
                DropSei(packet);
            if (isVideo) {
                std::lock_guard<std::mutex> guard(m_lock);
                // Copied after DropSei, to match what is sent, and before the muxer call, which
                // takes over the packet's data and leaves it blank.
                m_videoPackets.emplace_back(packet->data, packet->data + packet->size);
            }
            // Writing the header may have changed the stream's time base. FLV counts milliseconds,
            // so picture 3 at 25 pictures a second goes from 3 to 120.
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            ok = av_interleaved_write_frame(format, packet) >= 0;
            if (ok)
                ++(isVideo ? m_nVideoFrames : m_nAudioFrames);
        }
    };
    for (int i = 0; ok && !m_bStop && (spec.frames <= 0 || i < spec.frames); ++i) {
        // Each picture is due relative to the start, not to the one before, so delays do not add
        // up: at 30 pictures a second, picture 2 is due at 66 ms.
        if (spec.paced)
            std::this_thread::sleep_until(start + std::chrono::milliseconds(i * 1000 / spec.fps));
        FillPicture(picture, i, spec.flat);
        picture->pts = i;
        ok = avcodec_send_frame(video, picture) == 0;
        writePackets(video, videoStream, true);
        // Sound is added until it reaches the end of picture i, compared in whole numbers to avoid
        // rounding. At 25 pictures a second and 48000 Hz, picture 0 ends at sample 1920, so two
        // frames of 1024 are sent.
        while (ok && audio && audioSamples * spec.fps < static_cast<int64_t>(i + 1) * spec.audioRate) {
            av_frame_make_writable(sound);
            for (int channel = 0; channel < spec.audioChannels; ++channel) {
                auto* samples = reinterpret_cast<float*>(sound->data[channel]);
                // The phase counts from the first sample of the run, so the tone continues
                // unbroken across frames.
                for (int s = 0; s < sound->nb_samples; ++s)
                    samples[s] = 0.2f * std::sin(2.0 * M_PI * 440.0 * double(audioSamples + s) / spec.audioRate);
            }
            sound->pts = audioSamples;
            audioSamples += sound->nb_samples;
            ok = avcodec_send_frame(audio, sound) == 0;
            writePackets(audio, audioStream, false);
        }
    }
    if (ok && !m_bStop) {
        // A null frame makes the encoder give up the pictures it held back for reordering; a
        // stopped run leaves them out.
        avcodec_send_frame(video, nullptr);
        writePackets(video, videoStream, true);
    }
    // Also when stopped: the tee muxer frees its outputs only in its trailer.
    if (headerWritten)
        av_write_trailer(format);
    if (format && format->pb)
        avio_closep(&format->pb);
    avformat_free_context(format);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    av_frame_free(&picture);
    av_frame_free(&sound);
    av_packet_free(&packet);
    return ok;
}

// Covers the packets recorded so far, so the list is complete only once writing has ended. The
// decoder is H.264, so the run must have used an H.264 encoder.
std::vector<std::string> FlvPublisher::ReferenceMd5() const
{
    std::vector<std::string> md5s;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    AVFrame* picture = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // Held through the whole decode, so a writer still running waits at its next video packet.
    std::lock_guard<std::mutex> guard(m_lock);
    // The context frees its extradata itself, so it must come from FFmpeg's allocator; the zeroed
    // padding is there because bitstream readers may read past the end.
    decoder->extradata = static_cast<uint8_t*>(av_mallocz(m_extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    // Without a global header the parameter sets travel in the key frames.
    if (!m_extradata.empty())
        memcpy(decoder->extradata, m_extradata.data(), m_extradata.size());
    decoder->extradata_size = static_cast<int>(m_extradata.size());
    if (avcodec_open2(decoder, codec, nullptr) == 0) {
        for (const std::vector<uint8_t>& bytes : m_videoPackets) {
            av_new_packet(packet, static_cast<int>(bytes.size()));
            memcpy(packet->data, bytes.data(), bytes.size());
            avcodec_send_packet(decoder, packet);
            av_packet_unref(packet);
            Drain(decoder, picture, md5s);
        }
        // A null packet flushes the pictures still waiting to be put in presentation order.
        avcodec_send_packet(decoder, nullptr);
        Drain(decoder, picture, md5s);
    }
    av_packet_free(&packet);
    av_frame_free(&picture);
    avcodec_free_context(&decoder);
    return md5s;
}

// The stream has no packet boundaries, so a parser cuts it into whole frames before decoding.
std::vector<std::string> DecodeAnnexBMd5(const std::vector<uint8_t>& stream)
{
    std::vector<std::string> md5s;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecParserContext* parser = av_parser_init(AV_CODEC_ID_H264);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    AVFrame* picture = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    if (parser && avcodec_open2(decoder, codec, nullptr) == 0) {
        std::vector<uint8_t> padded(stream);
        padded.resize(stream.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        const uint8_t* data = padded.data();
        // Counts the real bytes only, so the padding is never parsed as data.
        int left = static_cast<int>(stream.size());
        bool flushed = false;
        while (!flushed) {
            // A last call without data hands over the frame the parser still holds.
            flushed = left == 0;
            uint8_t* out = nullptr;
            int outSize = 0;
            // The parser may take only part of the input, and returns no output while it is still
            // gathering a frame, so the loop moves on by what was used.
            const int used = av_parser_parse2(parser, decoder, &out, &outSize, flushed ? nullptr : data, left,
                                              AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            data += used;
            left -= used;
            if (outSize > 0) {
                // The packet only points at memory it does not own, so it is not unreferenced
                // between frames; the decoder makes its own copy of such data.
                packet->data = out;
                packet->size = outSize;
                avcodec_send_packet(decoder, packet);
                Drain(decoder, picture, md5s);
            }
        }
        avcodec_send_packet(decoder, nullptr);
        Drain(decoder, picture, md5s);
    }
    av_parser_close(parser);
    av_packet_free(&packet);
    av_frame_free(&picture);
    avcodec_free_context(&decoder);
    return md5s;
}
