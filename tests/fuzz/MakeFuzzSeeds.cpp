// Makes the fuzz targets' generated seeds from real streams: the ffmpeg program encodes and muxes
// them (HLS playlists and segments, FLV recordings), libavformat reads them back where a target
// needs another framing (HEVC in FLV as the relay sends it, P2P frames), librtmp's AMF encoder
// writes the servers' status messages. Beside them go the reproducers of faults found in these
// parsers, made from the same streams.
//
//     make_fuzz_seeds <folder>    writes <folder>/<target>/<seed>, after emptying <folder>
#include "FfmpegProgram.h"
#include "FlvTags.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <librtmp/amf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// The folder comes from the command line, and main empties it before anything is made. Each seed
// lands in a subfolder named after its target.
fs::path g_out;     // the seeds' folder
// Lies inside g_out and is removed at the end of main, so whatever must last has to go through
// WriteSeed.
fs::path g_scratch; // the streams they are made from
// Set by Fail and not cleared again. The makers carry on after a failure, so one run reports as
// many as it meets, and main turns the flag into exit code 1.
bool g_failed = false;

void Fail(const std::string& what)
{
    std::fprintf(stderr, "make_fuzz_seeds: %s\n", what.c_str());
    g_failed = true;
}

// A file that cannot be opened gives no bytes instead of an error. WriteSeed then reports the
// empty seed, which is how a stream ffmpeg did not leave behind comes to light.
Bytes ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteSeed(const std::string& target, const std::string& name, const Bytes& bytes)
{
    // No bytes is the sign of failure that ReadFile and HevcFlv pass on, so nothing is written and
    // the run counts as failed.
    if (bytes.empty()) {
        Fail("empty seed " + target + "/" + name);
        return;
    }
    fs::create_directories(g_out / target);
    std::ofstream(g_out / target / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

Bytes Join(const Bytes& first, const Bytes& second)
{
    Bytes joined = first;
    joined.insert(joined.end(), second.begin(), second.end());
    return joined;
}

// ffmpeg with the arguments, in the scratch folder; false (and said) when it failed.
bool Ffmpeg(const std::string& arguments)
{
    // Any text that comes back counts as a failure and is repeated with the arguments; only an
    // empty answer is success. The -y lets ffmpeg overwrite without asking.
    const std::string printed =
        FfmpegProgram::Make("-y " + arguments);
    if (printed.empty())
        return true;
    Fail("ffmpeg " + arguments + ": " + printed);
    return false;
}

// Quoted because all arguments travel in one string. Patterns such as s%d.ts pass through
// unchanged for ffmpeg to fill in.
std::string At(const std::string& name)
{
    return FfmpegProgram::Quoted((g_scratch / name).string());
}

// A small moving picture and a tone: enough for every parser's paths, far below the targets'
// input sizes.
std::string Sources(double seconds, int rate = 8000, int channels = 1)
{
    // Input 0 is the picture and input 1 the tone, an order the -map options of the master
    // playlist rely on. Ten pictures a second make 20 for a two-second recording. The blank at the
    // end matters, since callers append their codec options directly.
    return "-f lavfi -i testsrc2=size=96x64:rate=10 -f lavfi -i sine=frequency=440:beep_factor=2:sample_rate=" +
           std::to_string(rate) + " -t " + std::to_string(seconds) + " -ac " + std::to_string(channels) + " ";
}

// A key picture every 10 pictures is one a second at the sources' rate, so HLS can cut its
// one-second segments. The ultrafast preset makes no B-frames, which is why the recordings that
// need them spell out their own options.
const std::string kH264 = "-c:v libx264 -preset ultrafast -g 10 -pix_fmt yuv420p ";
const std::string kH265 = "-c:v libx265 -preset ultrafast -x265-params log-level=none:keyint=10 -pix_fmt yuv420p ";

// ---- FLV ----

struct Tag
{
    int type = 0;
    uint32_t time_ms = 0;
    Bytes body;
};

// Each body is copied out, so the tags can be resized and edited, and kept after the caller's file
// bytes are gone.
std::vector<Tag> Tags(const Bytes& file)
{
    std::vector<Tag> tags;
    for (const FlvTag& tag : ReadFlvTags(file.data(), file.size()))
        tags.push_back(Tag{tag.type, tag.time_ms, Bytes(tag.body, tag.body + tag.size)});
    return tags;
}

// Big-endian, and only the low 24 bits: 0x012345 becomes 01 23 45, and a higher byte is dropped.
// Callers with more to say write that byte themselves, as Put32 and Flv do.
void Put24(Bytes& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void Put32(Bytes& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 24));
    Put24(out, value);
}

Bytes Flv(const std::vector<Tag>& tags)
{
    // Signature, version 1, flags 5 (4 for sound and 1 for video), a header length of 9, then the
    // zero size of the tag before the first. The flags are fixed, whatever the tags hold.
    Bytes out = {'F', 'L', 'V', 1, 5, 0, 0, 0, 9, 0, 0, 0, 0};
    for (const Tag& tag : tags) {
        out.push_back(static_cast<uint8_t>(tag.type));
        Put24(out, static_cast<uint32_t>(tag.body.size()));
        // FLV stores the low 24 bits of the stamp first and its top byte after them. 0xFFFFFC18 is
        // written as FF FC 18 and then FF, so stamps use the full 32 bits.
        Put24(out, tag.time_ms & 0xFFFFFF);
        out.push_back(static_cast<uint8_t>(tag.time_ms >> 24));
        Put24(out, 0);
        out.insert(out.end(), tag.body.begin(), tag.body.end());
        // The size of the tag just written, its 11 header bytes included (type 1, size 3, time 3,
        // extension 1, stream id 3). A body of 20 bytes gives 31.
        Put32(out, static_cast<uint32_t>(11 + tag.body.size()));
    }
    return out;
}

// Byte 1 is the packet type, 0 for a configuration record. More than 5 bytes means that some of
// the record follows the codec byte, the packet type and the three-byte time offset.
bool IsVideoHeader(const Tag& tag)
{
    return tag.type == FlvTag::kVideo && tag.body.size() > 5 && tag.body[1] == 0;
}

// The upper half of byte 0 is the frame type, 1 for a key frame, and packet type 1 means coded
// pictures. More than 9 bytes leaves room for the five-byte prefix, a four-byte length and some of
// the first unit.
bool IsKeyFrame(const Tag& tag)
{
    return tag.type == FlvTag::kVideo && tag.body.size() > 9 && (tag.body[0] >> 4) == 1 && tag.body[1] == 1;
}

// The stream's tags with one changed (the first for which change returns true).
Bytes Changed(const std::vector<Tag>& tags, const std::function<bool(Tag&)>& change)
{
    // Works on a copy, so the same recording serves for several seeds. A change that returns false
    // each time is applied to all the tags, and if none matches the stream is written as it was.
    std::vector<Tag> changed = tags;
    for (Tag& tag : changed)
        if (change(tag))
            break;
    return Flv(changed);
}

// A recording muxed by libavformat (an MP4 with HEVC in hvcC and AAC) as the relay sends HEVC in
// FLV: codec id 12, the hvcC record as the sequence header, length-prefixed samples.
Bytes HevcFlv(const fs::path& mp4)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, mp4.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(format, nullptr) < 0) {
        // A failed avformat_open_input leaves the pointer null, which avformat_close_input
        // accepts, so this one call covers both failures. The empty result makes WriteSeed report
        // the seed.
        avformat_close_input(&format);
        return {};
    }
    std::vector<Tag> tags;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* codec = format->streams[i]->codecpar;
        Tag header;
        if (codec->codec_id == AV_CODEC_ID_HEVC) {
            header.type = FlvTag::kVideo;
            // 0x1C is frame type 1 (key) over codec id 12; the zeros are the packet type for a
            // configuration record and a time offset of 0.
            header.body = {0x1C, 0, 0, 0, 0};
        } else if (codec->codec_id == AV_CODEC_ID_AAC) {
            header.type = FlvTag::kAudio;
            // 0xAF announces AAC, and the 0 behind it a configuration record; the samples further
            // down carry a 1 there.
            header.body = {0xAF, 0};
        } else {
            continue;
        }
        // The MP4 demuxer hands over the hvcC record or the AAC configuration as extradata, just
        // what FLV wants behind the prefix. These headers go ahead of all samples, with stamp 0.
        header.body.insert(header.body.end(), codec->extradata, codec->extradata + codec->extradata_size);
        tags.push_back(header);
    }
    AVPacket* packet = av_packet_alloc();
    while (packet && av_read_frame(format, packet) >= 0) {
        const AVStream* stream = format->streams[packet->stream_index];
        const AVRational ms{1, 1000};
        Tag tag;
        // An FLV tag carries the decoding time in milliseconds. With a time base of 1/12800, for
        // example, a dts of 1280 becomes 100.
        tag.time_ms = static_cast<uint32_t>(av_rescale_q(packet->dts, stream->time_base, ms));
        if (stream->codecpar->codec_id == AV_CODEC_ID_HEVC) {
            // How much later than its decoding the picture is shown; FLV keeps it in 24 bits
            // behind the packet type.
            const int64_t offset = av_rescale_q(packet->pts - packet->dts, stream->time_base, ms);
            tag.type = FlvTag::kVideo;
            tag.body = {static_cast<uint8_t>((packet->flags & AV_PKT_FLAG_KEY) ? 0x1C : 0x2C), 1};
            Put24(tag.body, static_cast<uint32_t>(offset));
        } else if (stream->codecpar->codec_id == AV_CODEC_ID_AAC) {
            tag.type = FlvTag::kAudio;
            tag.body = {0xAF, 1};
        } else {
            // The packet is reused by the next read, so its data must be released on this path as
            // well as at the end of the loop.
            av_packet_unref(packet);
            continue;
        }
        // MP4 samples are already length-prefixed in the way their hvcC record states, so they are
        // copied unchanged.
        tag.body.insert(tag.body.end(), packet->data, packet->data + packet->size);
        tags.push_back(tag);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return Flv(tags);
}

// Encodes the plain recordings first, then derives the damaged and retimed seeds from the tags of
// the mono and stereo ones. A recording that fails is skipped, and the others are still made.
void FlvSeeds()
{
    const std::string target = "fuzz_flv_tags";
    struct Recording
    {
        // Serves as the scratch file's name and the seed's name, and is compared below to pick out
        // the two recordings to keep; renaming one of those needs both places changed.
        const char* name;
        std::string arguments;
    };
    const Recording recordings[] = {
        {"h264-aac-mono.flv", Sources(2) + kH264 + "-c:a aac -b:a 24k"},
        {"h264-aac-stereo.flv", Sources(2, 44100, 2) + kH264 + "-c:a aac -b:a 64k"},
        {"h264-bframes-aac.flv", Sources(2) + "-c:v libx264 -preset medium -bf 2 -g 10 -pix_fmt yuv420p -c:a aac"},
        {"h264-alaw.flv", Sources(2) + kH264 + "-c:a pcm_alaw"},
        {"h264-mp3.flv", Sources(1, 22050) + kH264 + "-c:a libmp3lame -b:a 32k"},
    };
    std::vector<Tag> mono;
    std::vector<Tag> stereo;
    for (const Recording& recording : recordings) {
        if (!Ffmpeg(recording.arguments + " -f flv " + At(recording.name)))
            continue;
        const Bytes file = ReadFile(g_scratch / recording.name);
        WriteSeed(target, recording.name, file);
        if (std::strcmp(recording.name, "h264-aac-mono.flv") == 0)
            mono = Tags(file);
        if (std::strcmp(recording.name, "h264-aac-stereo.flv") == 0)
            stereo = Tags(file);
    }
    if (Ffmpeg(Sources(2) + kH265 + "-c:a aac -b:a 24k -f mp4 " + At("h265-aac.mp4")))
        WriteSeed(target, "h265-aac.flv", HevcFlv(g_scratch / "h265-aac.mp4"));
    // The derived seeds need both recordings, and mono.back() below needs at least one tag.
    if (mono.empty() || stereo.empty())
        return;

    // Damaged configuration records and pictures that cannot be decoded.
    WriteSeed(target, "avcc-cut.flv", Changed(mono, [](Tag& tag) {
                  if (!IsVideoHeader(tag))
                      return false;
                  // Half of a 50-byte tag leaves the 5-byte prefix and 20 bytes of the record,
                  // whose lengths still promise the sets that were cut away.
                  tag.body.resize(tag.body.size() / 2);
                  return true;
              }));
    WriteSeed(target, "avcc-absurd-counts.flv", Changed(mono, [](Tag& tag) {
                  // Bytes 10 to 12 are written below, so the body needs at least 13. Byte 10 is
                  // the record's sixth, behind the five-byte prefix, and its low five bits count
                  // the sequence parameter sets.
                  if (!IsVideoHeader(tag) || tag.body.size() < 13)
                      return false;
                  tag.body[10] = 0xFF; // 31 sequence parameter sets
                  tag.body[11] = 0xFF; // the first of 65535 bytes
                  // Together with the next byte this is the big-endian length of the first set:
                  // 0xFFF0, or 65520, far more than the small record holds.
                  tag.body[12] = 0xF0;
                  return true;
              }));
    WriteSeed(target, "nal-length-inflated.flv", Changed(mono, [](Tag& tag) {
                  if (!IsKeyFrame(tag))
                      return false;
                  // Byte 5 is the top byte of the first unit's four-byte length, so the length
                  // becomes at least 0x7F000000, about 2.1 billion, and still positive as a signed
                  // 32-bit number.
                  tag.body[5] = 0x7F;
                  return true;
              }));
    WriteSeed(target, "unknown-video-codec.flv", Changed(mono, [](Tag& tag) {
                  if (tag.type != FlvTag::kVideo)
                      return false;
                  // Only the codec id in the low half changes; the frame type stays, so 0x17
                  // becomes 0x1F and 0x27 becomes 0x2F.
                  tag.body[0] = static_cast<uint8_t>((tag.body[0] & 0xF0) | 0x0F);
                  return false; // every video tag
              }));
    // The sound's channels change: a mono recording, then a stereo one after it.
    std::vector<Tag> joined = mono;
    // One picture's time after the last tag, so stamps keep rising across the joint: if mono ends
    // at 1950, the first stereo tag with stamp 0 moves to 2050.
    const uint32_t end_ms = mono.back().time_ms + 100;
    for (Tag tag : stereo) {
        tag.time_ms += end_ms;
        joined.push_back(tag);
    }
    WriteSeed(target, "mono-then-stereo.flv", Flv(joined));
    // Time stamps all 0, creeping a thousandth as fast, wrapping, and jumping forwards.
    const auto retimed = [&mono](const std::function<uint32_t(uint32_t)>& time) {
        // Starts from the untouched mono recording each time, so the retimed seeds differ from it
        // in their stamps alone.
        std::vector<Tag> tags = mono;
        for (Tag& tag : tags)
            tag.time_ms = time(tag.time_ms);
        return Flv(tags);
    };
    WriteSeed(target, "stamps-zero.flv", retimed([](uint32_t) { return 0u; }));
    WriteSeed(target, "stamps-creeping.flv", retimed([](uint32_t time) { return time / 1000; }));
    // Unsigned arithmetic wraps on purpose: stamp 0 becomes 4294966296, and the stamps pass
    // through 0 again where the recording reaches 1000.
    WriteSeed(target, "stamps-wrapping.flv", retimed([](uint32_t time) { return time - 1000; }));
    // Stamp 999 stays as it is and 1000 becomes 3601000, a leap of one hour in mid-stream.
    WriteSeed(target, "stamps-jumping.flv",
              retimed([](uint32_t time) { return time < 1000 ? time : time + 3600000; }));
}

// ---- HLS ----

void HlsSeeds()
{
    const std::string playlists = "fuzz_hls_playlist";
    const std::string segments = "fuzz_hls_segment";
    const std::string hls = "-f hls -hls_time 1 -hls_playlist_type vod ";
    // ffmpeg does not create the folders of its segment files, so each one has to exist before the
    // encode; the same goes for the folders below.
    fs::create_directories(g_scratch / "ts");
    if (Ffmpeg(Sources(3) + kH264 + "-c:a aac " + hls + "-hls_segment_filename " + At("ts/s%d.ts") + " " +
               At("ts/index.m3u8"))) {
        WriteSeed(playlists, "ts.m3u8", ReadFile(g_scratch / "ts/index.m3u8"));
        // The second of about three segments, so its stamps do not begin at the start of the
        // stream.
        WriteSeed(segments, "h264-aac.ts", ReadFile(g_scratch / "ts/s1.ts"));
    }
    fs::create_directories(g_scratch / "ts265");
    if (Ffmpeg(Sources(2, 44100, 2) + kH265 + "-c:a aac " + hls + "-hls_segment_filename " + At("ts265/s%d.ts") +
               " " + At("ts265/index.m3u8")))
        WriteSeed(segments, "h265-aac-stereo.ts", ReadFile(g_scratch / "ts265/s0.ts"));
    fs::create_directories(g_scratch / "bframes");
    if (Ffmpeg(Sources(2, 16000, 6) + "-c:v libx264 -preset medium -bf 2 -g 10 -pix_fmt yuv420p -c:a aac " + hls +
               "-hls_segment_filename " + At("bframes/s%d.ts") + " " + At("bframes/index.m3u8")))
        WriteSeed(segments, "h264-bframes-aac-6ch.ts", ReadFile(g_scratch / "bframes/s0.ts"));
    // Fragmented MP4: the initialisation section and a segment, as the client hands them on.
    for (const char* codec : {"h264", "h265"}) {
        // Names both the scratch folder and the seed, as in fmp4-h264.mp4; later seeds look into
        // these folders by the same names.
        const std::string folder = std::string("fmp4-") + codec;
        fs::create_directories(g_scratch / folder);
        if (Ffmpeg(Sources(2) + (std::strcmp(codec, "h264") == 0 ? kH264 : kH265) + "-c:a aac " + hls +
                   "-hls_segment_type fmp4 -hls_fmp4_init_filename init.mp4 -hls_segment_filename " +
                   At(folder + "/s%d.m4s") + " " + At(folder + "/index.m3u8"))) {
            // The segment alone does not describe its tracks; the initialisation section in front
            // of it does.
            WriteSeed(segments, folder + ".mp4",
                      Join(ReadFile(g_scratch / folder / "init.mp4"), ReadFile(g_scratch / folder / "s0.m4s")));
            if (std::strcmp(codec, "h264") == 0)
                WriteSeed(playlists, "fmp4.m3u8", ReadFile(g_scratch / folder / "index.m3u8"));
        }
    }
    // A segment that is a playlist naming a video on this disk (a seed written above) and another
    // host, alone and behind an initialisation section: nothing it names may be opened.
    const Bytes listing = Text("#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10.0,\nfile://" +
                               fs::absolute(g_out / segments / "h264-aac.ts").string() +
                               "\n#EXTINF:10.0,\nhttp://127.0.0.1:9/s0.ts\n#EXT-X-ENDLIST\n");
    // The path is absolute, so it names the same file whatever folder a target runs in. It must
    // name a seed already written, or an attempt to open it would fail and look the same as none.
    WriteSeed(segments, "playlist-naming-a-file-and-a-host.m3u8", listing);
    // Without the section the encode above has already failed and been reported, so this seed is
    // left out.
    if (fs::exists(g_scratch / "fmp4-h264/init.mp4"))
        WriteSeed(segments, "playlist-behind-init.mp4", Join(ReadFile(g_scratch / "fmp4-h264/init.mp4"), listing));
    std::string huge = "#EXTM3U\n#EXT-X-TARGETDURATION:10\n";
    // Long enough for a demuxer that followed it to fetch for minutes, short enough not to slow
    // every run of the targets by the length it sets their inputs to.
    for (int entry = 0; entry < 2000; ++entry)
        huge += "#EXTINF:10.0,\nhttp://127.0.0.1:9/s" + std::to_string(entry) + ".ts\n";
    // The 2000 entries come to about 83 kB of text and promise 20000 seconds of video.
    WriteSeed(segments, "playlist-of-2000-entries.m3u8", Text(huge + "#EXT-X-ENDLIST\n"));
    // H.265 segments behind an H.264 initialisation section.
    if (fs::exists(g_scratch / "fmp4-h264/init.mp4") && fs::exists(g_scratch / "fmp4-h265/s0.m4s"))
        WriteSeed(segments, "h265-behind-h264-init.mp4",
                  Join(ReadFile(g_scratch / "fmp4-h264/init.mp4"), ReadFile(g_scratch / "fmp4-h265/s0.m4s")));
    // The sound's channels change inside one segment: two encodes back to back.
    if (Ffmpeg(Sources(1, 44100, 2) + kH264 + "-c:a aac -f mpegts " + At("stereo.ts")) &&
        Ffmpeg(Sources(1, 44100, 1) + kH264 + "-c:a aac -output_ts_offset 1 -f mpegts " + At("mono.ts")))
        WriteSeed(segments, "stereo-then-mono.ts", Join(ReadFile(g_scratch / "stereo.ts"), ReadFile(g_scratch / "mono.ts")));
    // AES-128 with a key file and an IV of its own.
    fs::create_directories(g_scratch / "aes");
    // Exactly 16 raw bytes, the length of an AES-128 key; a line end would make the file too long.
    std::ofstream(g_scratch / "aes/k.key", std::ios::binary) << "0123456789abcdef";
    // Three lines in ffmpeg's order: the address to put in the playlist, the local file to read
    // the key from, and the IV in hexadecimal.
    std::ofstream(g_scratch / "aes/keyinfo") << "https://127.0.0.1:8443/keys/k.key\n"
                                             << (g_scratch / "aes/k.key").string()
                                             << "\n00112233445566778899aabbccddeeff\n";
    if (Ffmpeg(Sources(2) + kH264 + "-c:a aac " + hls + "-hls_key_info_file " + At("aes/keyinfo") +
               " -hls_segment_filename " + At("aes/s%d.ts") + " " + At("aes/index.m3u8")))
        WriteSeed(playlists, "aes.m3u8", ReadFile(g_scratch / "aes/index.m3u8"));
    // A master playlist of two variants, and a media playlist with a discontinuity.
    fs::create_directories(g_scratch / "master");
    // The one picture and the one tone are each mapped twice, giving two video and two sound
    // streams for var_stream_map to pair into variants. In the file names %v is the variant and %d
    // the segment.
    if (Ffmpeg(Sources(2) + "-map 0:v -map 0:v -map 1:a -map 1:a " + kH264 + "-b:v:0 100k -b:v:1 50k -c:a aac " +
               hls + "-master_pl_name master.m3u8 -var_stream_map " +
               FfmpegProgram::Quoted("v:0,a:0 v:1,a:1") + " -hls_segment_filename " + At("master/v%v-%d.ts") +
               " " + At("master/v%v.m3u8")))
        WriteSeed(playlists, "master.m3u8", ReadFile(g_scratch / "master/master.m3u8"));
    fs::create_directories(g_scratch / "discont");
    // program_date_time stamps the segments with dates, so this seed's text changes from run to
    // run.
    if (Ffmpeg(Sources(2) + kH264 + "-c:a aac " + hls + "-hls_flags discont_start+program_date_time "
               "-hls_segment_filename " + At("discont/s%d.ts") + " " + At("discont/index.m3u8")))
        WriteSeed(playlists, "discontinuity.m3u8", ReadFile(g_scratch / "discont/index.m3u8"));
}

// ---- P2P ----

struct WireFrame
{
    int kind = 0; // 1 audio
    // 0 marks a key picture; other pictures and all sound carry 1.
    int frameType = 1;
    // Numbered separately for each kind, as P2pSeeds passes it: 0 is H.264 and 1 H.265 for video,
    // 1 is A-law and 4 AAC for sound.
    int codec = 0;
    int bits = 16;
    int rate = 8000;
    int channels = 1;
    uint64_t time_ms = 0;
    Bytes bytes;
};

Bytes Wire(const std::vector<WireFrame>& frames)
{
    Bytes out;
    for (const WireFrame& frame : frames) {
        out.push_back('F');
        // The length counts the six 32-bit fields and the 64-bit time (24 + 8 bytes) and the
        // payload, but not the 'F' or itself. A payload of 100 bytes gives 132, and the frame
        // takes 137.
        Put32(out, static_cast<uint32_t>(32 + frame.bytes.size()));
        // The order of this list is the order on the wire.
        for (const int value : {frame.kind, frame.frameType, frame.codec, frame.bits, frame.rate, frame.channels})
            Put32(out, static_cast<uint32_t>(value));
        Put32(out, static_cast<uint32_t>(frame.time_ms >> 32));
        Put32(out, static_cast<uint32_t>(frame.time_ms));
        out.insert(out.end(), frame.bytes.begin(), frame.bytes.end());
    }
    return out;
}

// The packets of a raw stream (Annex B video, ADTS, A-law), as libavformat's parsers cut them.
std::vector<WireFrame> Frames(const fs::path& path, const char* format, int kind, int codec)
{
    std::vector<WireFrame> frames;
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), av_find_input_format(format), nullptr) < 0)
        return frames;
    AVPacket* packet = av_packet_alloc();
    int index = 0;
    while (packet && av_read_frame(context, packet) >= 0) {
        WireFrame frame;
        frame.kind = kind;
        frame.codec = codec;
        // libavformat flags sound packets as key too, so the kind has to be tested as well.
        frame.frameType = (packet->flags & AV_PKT_FLAG_KEY) && kind == 0 ? 0 : 1;
        // Stamps are counted, not read: 100 ms a picture at ten a second, 128 ms a sound packet.
        // Packet 3 gets 300 as video and 384 as sound.
        frame.time_ms = static_cast<uint64_t>(index++) * (kind == 0 ? 100 : 128);
        frame.bytes.assign(packet->data, packet->data + packet->size);
        frames.push_back(frame);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
    return frames;
}

// Merges by time, with sound ahead of a picture of the same stamp. Pictures at 0, 100, 200 and
// sound at 0, 128, 256 give sound 0, pictures 0 and 100, sound 128, picture 200. Sound later than
// the last picture is left out, and without pictures the result is empty.
std::vector<WireFrame> Interleaved(std::vector<WireFrame> video, const std::vector<WireFrame>& audio)
{
    std::vector<WireFrame> frames;
    size_t a = 0;
    for (WireFrame& picture : video) {
        while (a < audio.size() && audio[a].time_ms <= picture.time_ms)
            frames.push_back(audio[a++]);
        frames.push_back(std::move(picture));
    }
    return frames;
}

void P2pSeeds()
{
    // Both seeds depend on the four encodes; the first that fails ends this maker, with the
    // failure already reported.
    const std::string target = "fuzz_p2p_messages";
    if (!Ffmpeg(Sources(2) + kH264 + "-bsf:v h264_mp4toannexb -an -f h264 " + At("p2p.h264")) ||
        !Ffmpeg(Sources(2) + kH265 + "-an -f hevc " + At("p2p.h265")) ||
        !Ffmpeg(Sources(2) + "-vn -c:a pcm_alaw -f alaw " + At("p2p.alaw")) ||
        !Ffmpeg(Sources(2, 16000, 2) + "-vn -c:a aac -f adts " + At("p2p.aac")))
        return;
    std::vector<WireFrame> alaw = Frames(g_scratch / "p2p.alaw", "alaw", 1, 1);
    for (size_t i = 0; i < alaw.size(); ++i)
        alaw[i].time_ms = i * 1000 * 1024 / 8000; // the demuxer's blocks of 1024 samples
    std::vector<WireFrame> aac = Frames(g_scratch / "p2p.aac", "aac", 1, 4);
    // The frames' defaults describe 8000 Hz mono, so the rate and channels of this encode have to
    // be filled in.
    for (WireFrame& frame : aac) {
        frame.rate = 16000;
        frame.channels = 2;
    }
    WriteSeed(target, "h264-alaw.p2p", Wire(Interleaved(Frames(g_scratch / "p2p.h264", "h264", 0, 0), alaw)));
    WriteSeed(target, "h265-aac.p2p", Wire(Interleaved(Frames(g_scratch / "p2p.h265", "hevc", 0, 1), aac)));
}

// ---- AMF ----

AVal Av(const char* text)
{
    // The AVal only points at the text and copies nothing, so the text must outlive it; the
    // const_cast is there because the field is a plain char pointer.
    return AVal{const_cast<char*>(text), static_cast<int>(std::strlen(text))};
}

// A status message as librtmp and servers encode it: the method, a transaction number, null
// (invokes only), then an object of level, code and description.
Bytes StatusMessage(const char* method, bool invoke, const char* code, bool cut = false)
{
    // The method and code have to be short enough for the whole message to fit here.
    char buffer[512] = {};
    char* const end = buffer + sizeof(buffer);
    const AVal name = Av(method);
    char* out = AMF_EncodeString(buffer, end, &name);
    if (invoke) {
        // With the number and the null, the object of an invoke is the fourth value (index 3); in
        // a data message it follows the method directly (index 1).
        out = AMF_EncodeNumber(out, end, 0);
        *out++ = AMF_NULL;
    }
    *out++ = AMF_OBJECT;
    const AVal level = Av("level");
    const AVal status = Av("status");
    const AVal codeName = Av("code");
    const AVal codeValue = Av(code);
    const AVal description = Av("description");
    const AVal text = Av("Started playing stream.");
    out = AMF_EncodeNamedString(out, end, &level, &status);
    out = AMF_EncodeNamedString(out, end, &codeName, &codeValue);
    out = AMF_EncodeNamedString(out, end, &description, &text);
    *out++ = 0;
    *out++ = 0;
    *out++ = AMF_OBJECT_END;
    // The message ends in 23 characters of description and 3 bytes of end marker. Cutting 20 bytes
    // leaves 6 of those characters, so level and code are complete and the description breaks off.
    const size_t length = static_cast<size_t>(out - buffer);
    // Cut inside the object: what decodes of it stays behind unless freed.
    return Bytes(buffer, buffer + (cut ? length - 20 : length));
}

void AmfSeeds()
{
    const std::string target = "fuzz_amf_status";
    WriteSeed(target, "play-start", StatusMessage("onStatus", true, "NetStream.Play.Start"));
    WriteSeed(target, "seek-notify", StatusMessage("onStatus", true, "NetStream.Seek.Notify"));
    WriteSeed(target, "talk-ready", StatusMessage("onStatus", true, "NetStream.TalkReady"));
    WriteSeed(target, "play-complete", StatusMessage("onPlayStatus", false, "NetStream.Play.Complete"));
    WriteSeed(target, "status-cut", StatusMessage("onStatus", true, "NetStream.Play.Start", true));
    WriteSeed(target, "play-status-cut", StatusMessage("onPlayStatus", false, "NetStream.Play.Complete", true));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <folder>\n");
        return 2;
    }
    g_out = argv[1];
    g_scratch = g_out / "scratch";
    // Deletes everything in the given folder, so it must be one that holds nothing but seeds.
    fs::remove_all(g_out);
    fs::create_directories(g_scratch);
    av_log_set_level(AV_LOG_QUIET);
    FlvSeeds();
    HlsSeeds();
    P2pSeeds();
    AmfSeeds();
    fs::remove_all(g_scratch);
    return g_failed ? 1 : 0;
}
