/*
 * Paints a moving bar pattern, encodes it and wraps each packet in a frame header. EncodeFrames
 * opens the encoder, sends the pictures one at a time and lets Collect take out whatever packets
 * are ready, with a flush at the end. The picture index serves as the encoder's time stamp
 * throughout and becomes milliseconds in FrameTime_ms. The remaining functions build an audio
 * frame or a file header, join frames and write the bytes to disk.
 */
#include "NyTestStream.h"

#include "NyOwnStreamFile.h"
#include "NyStreamFormat.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <cstdio>
#include <cstring>

namespace {

struct Yuv
{
    uint8_t y, u, v;
};

// Colour bars in BT.601 limited range: white, yellow, cyan, green, magenta, red, blue, black.
constexpr Yuv kBars[8] = {{235, 128, 128}, {210, 16, 146}, {170, 166, 16}, {145, 54, 34},
                          {106, 202, 222}, {81, 90, 240},  {41, 240, 110}, {16, 128, 128}};
constexpr int kPixelsPerFrameShift = 4;

// A fixed pseudo-random grain in -16..15, the same for every picture at the same place.
int Grain(int x, int y)
{
    // The products are unsigned, so they wrap without undefined behaviour. The low five bits taken
    // at the end give 0..31, hence -16..15.
    uint32_t hash = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
    hash ^= hash >> 13;
    hash *= 0x5bd1e995u;
    return static_cast<int>((hash >> 15) & 31) - 16;
}

// Fills all three planes of a YUV 4:2:0 picture. The shift grows by 4 pixels a picture, so the
// bars move left: at width 320 a bar is 40 wide and moves its own width in 10 pictures. The grain
// is looked up at shifted coordinates too, so it travels with the bars and also climbs one row a
// picture.
void PaintBars(AVFrame* frame, int index, bool textured)
{
    // A picture narrower than 8 pixels gets bars one pixel wide, which avoids a division by zero
    // below.
    const int barWidth = frame->width / 8 > 0 ? frame->width / 8 : 1;
    const int shift = index * kPixelsPerFrameShift;
    for (int y = 0; y < frame->height; ++y) {
        for (int x = 0; x < frame->width; ++x) {
            // In picture 1, x = 38 gives (38 + 4) / 40 = 1, the yellow bar with luma 210.
            const int luma = kBars[((x + shift) / barWidth) % 8].y + (textured ? Grain(x + shift, y + index) : 0);
            frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(luma < 0 ? 0 : (luma > 255 ? 255 : luma));
        }
    }
    for (int y = 0; y < frame->height / 2; ++y) {
        for (int x = 0; x < frame->width / 2; ++x) {
            // A chroma sample covers two luma columns, so x is doubled to make the colour edges
            // fall on the luma edges.
            const Yuv& bar = kBars[((2 * x + shift) / barWidth) % 8];
            frame->data[1][y * frame->linesize[1] + x] = bar.u;
            frame->data[2][y * frame->linesize[2] + x] = bar.v;
        }
    }
}

std::vector<uint8_t> WrapFrame(const NyTestStreamSpec& spec, int type, int64_t pts_ms, const uint8_t* payload,
                               size_t length)
{
    // Zeroed first, so that a field not set below goes out as 0. The length counts the payload
    // alone, without the header.
    NyFrameHeader header{};
    std::memcpy(header.magic, NY_FRAME_MAGIC, 4);
    header.codec = static_cast<uint8_t>(type == NY_FRAME_AUDIO ? NY_CODEC_G711A : spec.codec);
    header.type = static_cast<uint8_t>(type);
    header.channel = static_cast<uint16_t>(spec.channel);
    header.width = type == NY_FRAME_AUDIO ? 0 : static_cast<uint32_t>(spec.width);
    header.height = type == NY_FRAME_AUDIO ? 0 : static_cast<uint32_t>(spec.height);
    header.pts_ms = static_cast<uint64_t>(pts_ms);
    header.length = static_cast<uint32_t>(length);
    std::vector<uint8_t> bytes(sizeof(header) + length);
    std::memcpy(bytes.data(), &header, sizeof(header));
    // An empty payload may come with a null pointer, which memcpy must not be given.
    if (length > 0)
        std::memcpy(bytes.data() + sizeof(header), payload, length);
    return bytes;
}

AVCodecContext* OpenEncoder(const NyTestStreamSpec& spec)
{
    // Any codec value other than NY_CODEC_H265 is encoded with libx264.
    const bool h265 = spec.codec == NY_CODEC_H265;
    const AVCodec* codec = avcodec_find_encoder_by_name(h265 ? "libx265" : "libx264");
    if (!codec)
        return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->width = spec.width;
    context->height = spec.height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one picture, so pts and dts count pictures and Collect can use them as indexes.
    context->time_base = AVRational{1, spec.fps};
    context->framerate = AVRational{spec.fps, 1};
    context->gop_size = spec.keyInterval;
    context->max_b_frames = spec.bFrames;
    context->thread_count = 1;
    av_opt_set(context->priv_data, "preset", "ultrafast", 0);
    // zerolatency removes the delay that B-frames need, so it is set when none are asked for.
    if (spec.bFrames == 0)
        av_opt_set(context->priv_data, "tune", "zerolatency", 0);
    if (h265)
        av_opt_set(context->priv_data, "x265-params", "log-level=error", 0);
    // Freeing also sets context to null, so a failed open returns null just like a missing
    // encoder.
    if (avcodec_open2(context, codec, nullptr) < 0)
        avcodec_free_context(&context);
    return context;
}

void Collect(AVCodecContext* context, AVPacket* packet, const NyTestStreamSpec& spec,
             std::vector<std::vector<uint8_t>>& frames, std::vector<int64_t>* decodeTimes_ms)
{
    // Takes packets until the encoder wants more input or, after the flush, has no more. One sent
    // picture may yield no packet or several.
    while (avcodec_receive_packet(context, packet) == 0) {
        const int index = static_cast<int>(packet->pts);
        // Whatever is not a key frame is marked P, B-frames included.
        const int type = (packet->flags & AV_PKT_FLAG_KEY) ? NY_FRAME_KEY : NY_FRAME_P;
        frames.push_back(WrapFrame(spec, type, NyTestStream::FrameTime_ms(spec, index), packet->data,
                                   static_cast<size_t>(packet->size)));
        // With B-frames the first dts can be negative: -1 at 25 fps gives a time 40 ms before
        // start_ms.
        if (decodeTimes_ms)
            decodeTimes_ms->push_back(NyTestStream::FrameTime_ms(spec, static_cast<int>(packet->dts)));
        av_packet_unref(packet);
    }
}

} // namespace

int64_t NyTestStream::FrameTime_ms(const NyTestStreamSpec& spec, int index)
{
    // Multiplying before dividing keeps rounding from adding up: at 30 fps the indexes 1, 2 and 3
    // give 33, 66 and 100 ms.
    return spec.start_ms + static_cast<int64_t>(index) * 1000 / spec.fps;
}

std::vector<std::vector<uint8_t>> NyTestStream::EncodeFrames(const NyTestStreamSpec& spec,
                                                             std::vector<int64_t>* decodeTimes_ms)
{
    // The log level holds for the whole process, so it is only ever made quieter here.
    if (av_log_get_level() > AV_LOG_ERROR)
        av_log_set_level(AV_LOG_ERROR);
    std::vector<std::vector<uint8_t>> frames;
    AVCodecContext* context = OpenEncoder(spec);
    if (!context)
        return frames;
    AVFrame* picture = av_frame_alloc();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = spec.width;
    picture->height = spec.height;
    av_frame_get_buffer(picture, 0);
    AVPacket* packet = av_packet_alloc();
    for (int i = 0; i < spec.frames; ++i) {
        // The encoder may still hold a reference to this buffer. Painting over it would change a
        // picture not yet encoded, so a shared buffer is replaced first.
        av_frame_make_writable(picture);
        PaintBars(picture, i, spec.textured);
        picture->pts = i;
        avcodec_send_frame(context, picture);
        Collect(context, packet, spec, frames, decodeTimes_ms);
    }
    // The null picture flushes the encoder; without it the last delayed pictures would be lost.
    avcodec_send_frame(context, nullptr);
    Collect(context, packet, spec, frames, decodeTimes_ms);
    av_packet_free(&packet);
    av_frame_free(&picture);
    avcodec_free_context(&context);
    return frames;
}

std::vector<uint8_t> NyTestStream::Concatenate(const std::vector<std::vector<uint8_t>>& frames)
{
    std::vector<uint8_t> bytes;
    for (const auto& frame : frames)
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    return bytes;
}

std::vector<uint8_t> NyTestStream::AudioFrame(int64_t pts_ms, int samples)
{
    std::vector<uint8_t> codes(static_cast<size_t>(samples));
    // The code changes every 8 samples, so one wave is 16 samples long: 500 Hz at G.711's 8000
    // samples a second.
    for (int i = 0; i < samples; ++i)
        codes[static_cast<size_t>(i)] = (i / 8) % 2 ? 0xD5 : 0xD4; // A-law codes near zero
    NyTestStreamSpec audio;
    return WrapFrame(audio, NY_FRAME_AUDIO, pts_ms, codes.data(), codes.size());
}

std::vector<uint8_t> NyTestStream::OwnFileHeader(const NyTestStreamSpec& spec)
{
    NyOwnFileHeader header{};
    std::memcpy(header.magic, NY_OWN_FILE_MAGIC, 5);
    header.version = 1;
    header.codec = static_cast<uint8_t>(spec.codec);
    header.width = static_cast<uint32_t>(spec.width);
    header.height = static_cast<uint32_t>(spec.height);
    header.start_ms = static_cast<uint64_t>(spec.start_ms);
    header.channel = static_cast<uint32_t>(spec.channel);
    std::snprintf(header.device, sizeof(header.device), "%s", "Test device");
    std::vector<uint8_t> bytes(sizeof(header));
    std::memcpy(bytes.data(), &header, sizeof(header));
    return bytes;
}

bool NyTestStream::WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose runs first, so the file is closed after a short write too, and an error that shows up
    // while the buffer is flushed counts as a failure.
    return std::fclose(file) == 0 && written;
}
