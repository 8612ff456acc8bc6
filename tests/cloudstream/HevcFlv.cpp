/*
 * Rewraps H.265 and AAC packets as FLV tags without re-encoding them: libavformat reads the input,
 * and the tags are put together by hand. WriteHevcFlv opens and closes the files; Copy writes the
 * file header, then the sequence headers, then a tag for each packet it keeps. A failure part way
 * returns false and leaves what was written so far in the output file.
 */
#include "HevcFlv.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

namespace {

constexpr uint8_t kAudioTag = 8;
constexpr uint8_t kVideoTag = 9;
constexpr uint8_t kHevcKeyFrame = 0x1C;   // frame type 1, codec 12
constexpr uint8_t kHevcInterFrame = 0x2C; // frame type 2, codec 12
constexpr uint8_t kAacFlags = 0xAF;       // AAC (its flags are those FLV writes for any AAC)
constexpr uint8_t kSequenceHeader = 0;
constexpr uint8_t kPacket = 1;
constexpr AVRational kMs{1, 1000};

void Put24(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// Writes the 11-byte header, the body and the back pointer in one go. The back pointer counts
// header and body but not itself: a body of 5 bytes gives 16. The body has to be shorter than 2^24
// bytes for its size field.
void WriteTag(std::ofstream& out, uint8_t type, uint32_t stamp_ms, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> tag = {type};
    Put24(tag, static_cast<uint32_t>(body.size()));
    // Put24 keeps the lower 24 bits; the upper 8 follow in a byte of their own.
    Put24(tag, stamp_ms);
    tag.push_back(static_cast<uint8_t>(stamp_ms >> 24));
    Put24(tag, 0); // stream id
    tag.insert(tag.end(), body.begin(), body.end());
    const uint32_t back = static_cast<uint32_t>(body.size() + 11);
    for (int shift = 24; shift >= 0; shift -= 8)
        tag.push_back(static_cast<uint8_t>(back >> shift));
    out.write(reinterpret_cast<const char*>(tag.data()), static_cast<std::streamsize>(tag.size()));
}

std::vector<uint8_t> Body(std::initializer_list<uint8_t> head, const uint8_t* data, int size)
{
    std::vector<uint8_t> body(head);
    body.insert(body.end(), data, data + size);
    return body;
}

bool Copy(AVFormatContext* in, std::ofstream& out)
{
    const int video = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // The fixed part of an H.265 configuration record is 23 bytes, so anything shorter cannot be
    // one.
    if (video < 0 || in->streams[video]->codecpar->codec_id != AV_CODEC_ID_HEVC ||
        in->streams[video]->codecpar->extradata_size < 23)
        return false;
    int audio = av_find_best_stream(in, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // Sound in another codec is left out rather than failing the copy, and the file header then
    // announces pictures alone.
    if (audio >= 0 && in->streams[audio]->codecpar->codec_id != AV_CODEC_ID_AAC)
        audio = -1;
    const uint8_t header[13] = {'F', 'L', 'V', 1, static_cast<uint8_t>(audio >= 0 ? 5 : 1), 0, 0, 0, 9, 0, 0, 0, 0};
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    const AVCodecParameters* videoPar = in->streams[video]->codecpar;
    // The sequence header goes ahead of the pictures because a decoder needs its parameter sets
    // first. The three zeros are the composition time.
    WriteTag(out, kVideoTag, 0, Body({kHevcKeyFrame, kSequenceHeader, 0, 0, 0}, videoPar->extradata,
                                     videoPar->extradata_size));
    if (audio >= 0) {
        const AVCodecParameters* audioPar = in->streams[audio]->codecpar;
        WriteTag(out, kAudioTag, 0, Body({kAacFlags, kSequenceHeader}, audioPar->extradata, audioPar->extradata_size));
    }
    // Packets in the order the file stores them, which interleaves them by decode time.
    AVPacket* packet = av_packet_alloc();
    bool based = false;
    int64_t base_ms = 0;
    // If no packet could be allocated, the loop is skipped and based stays false, so the copy
    // fails.
    while (packet && av_read_frame(in, packet) >= 0) {
        const AVRational timeBase = in->streams[packet->stream_index]->time_base;
        // A packet without a decode time falls back on its presentation time; with neither it is
        // skipped.
        const int64_t dts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        if (dts != AV_NOPTS_VALUE && (packet->stream_index == video || packet->stream_index == audio)) {
            const int64_t dts_ms = av_rescale_q(dts, timeBase, kMs);
            // The first video packet sets the zero of the time line. Sound read before it is
            // dropped, having nothing to be measured from.
            if (!based && packet->stream_index == video) {
                based = true;
                base_ms = dts_ms;
            }
            // With a base of 80 ms, a packet at 100 ms is stamped 20. One at 60 ms gets 0, as a
            // negative value would turn into a huge unsigned stamp.
            const auto stamp = static_cast<uint32_t>(std::max<int64_t>(dts_ms - base_ms, 0));
            if (packet->stream_index == video) {
                const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : dts;
                // How long after decoding the picture is shown: a presentation time of 200 ms and
                // a decode time of 120 ms give 80. A negative difference becomes 0.
                const auto composition = static_cast<uint32_t>(std::max<int64_t>(av_rescale_q(pts - dts, timeBase, kMs), 0));
                const bool key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
                std::vector<uint8_t> body = {key ? kHevcKeyFrame : kHevcInterFrame, kPacket};
                Put24(body, composition);
                body.insert(body.end(), packet->data, packet->data + packet->size);
                WriteTag(out, kVideoTag, stamp, body);
            } else if (based) {
                WriteTag(out, kAudioTag, stamp, Body({kAacFlags, kPacket}, packet->data, packet->size));
            }
        }
        // Each packet read holds a reference that must be released, also when the packet was
        // skipped, so this stands outside the condition.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return based && static_cast<bool>(out);
}

} // namespace

bool WriteHevcFlv(const std::string& from, const std::string& to)
{
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, from.c_str(), nullptr, nullptr) < 0)
        return false;
    std::ofstream out(to, std::ios::binary);
    // A failed open frees the context itself, whereas from here on each outcome has to reach
    // avformat_close_input.
    const bool copied = avformat_find_stream_info(in, nullptr) >= 0 && Copy(in, out);
    avformat_close_input(&in);
    return copied;
}
