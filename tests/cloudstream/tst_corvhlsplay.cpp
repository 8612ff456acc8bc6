// HLS recordings written by libavformat's hls muxer, served by nginx over HTTPS with the test CA
// and played by stream units into the caller's stream callback: plain TS, AES-128, fragmented
// MP4 in H.265 and H.264, masters, timelines and seeks, feeding, and refused playlists; and one
// with B-frames and one in open-GOP H.265 (made by the ffmpeg program) into a player.
#include "CHlsClient.h"
#include "CStreamMdl.h"
#include "CloudSimProcess.h"
#include "FfmpegProgram.h"
#include "FlvPublisher.h"
#include "HlsDownload.h"
#include "HttpsFileServer.h"
#include "NginxRtmpServer.h"
#include "PlayerOutput.h"
#include "PullEvents.h"
#include "PullTestLogin.h"
#include "TestCloud.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A bound on each wait that catches a hang, with room for a loaded machine.
constexpr auto kWait = std::chrono::seconds(60);

struct SeenFrame
{
    bool audio = false;
    int codec = 0;
    bool key = false;
    uint32_t time_ms = 0;
    std::vector<uint8_t> bytes;
    int channels = 0;
};

// The caller's stream callback: keeps every frame it takes; while refusing (all ports, or all
// but one), counts the offers.
class FrameSink
{
public:
    static bool OnFrame(int port, const Corv_Stream_FrameInfo* info, void* user)
    {
        auto* self = static_cast<FrameSink*>(user);
        std::lock_guard<std::mutex> guard(self->m_lock);
        SeenFrame frame;
        frame.audio = info->isAudio != 0;
        frame.codec = info->codec;
        frame.key = info->keyFrame != 0;
        frame.time_ms = info->timestamp;
        frame.bytes.assign(info->data, info->data + info->len);
        frame.channels = info->channels;
        if (self->m_bRefuse || (self->m_takenPort >= 0 && port != self->m_takenPort)) {
            self->m_offers.push_back(frame.time_ms);
            self->m_changed.notify_all();
            return false;
        }
        self->m_frames.push_back(std::move(frame));
        self->m_changed.notify_all();
        return true;
    }
    void Refuse(bool refuse)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bRefuse = refuse;
    }
    // Refuses the frames of every port but this one.
    void TakeOnly(int port)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_takenPort = port;
    }
    std::vector<SeenFrame> Frames() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_frames;
    }
    std::vector<uint32_t> Offers() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_offers;
    }
    bool WaitForOffers(size_t count) const
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, kWait, [&] { return m_offers.size() >= count; });
    }
    bool WaitForFrames(size_t count) const
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, kWait, [&] { return m_frames.size() >= count; });
    }

private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    bool m_bRefuse = false;
    int m_takenPort = -1;
    std::vector<SeenFrame> m_frames;
    std::vector<uint32_t> m_offers;
};

std::vector<std::string> VideoMd5(const std::vector<SeenFrame>& frames)
{
    std::vector<std::string> md5s;
    for (const SeenFrame& frame : frames)
        if (!frame.audio)
            md5s.push_back(BytesMd5(frame.bytes));
    return md5s;
}

// Pictures libavcodec decodes from the video frames handed over, the decoder drained.
int DecodedPictures(const std::vector<SeenFrame>& frames, bool hevc)
{
    const AVCodec* codec = avcodec_find_decoder(hevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    AVFrame* picture = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    int pictures = 0;
    if (avcodec_open2(decoder, codec, nullptr) == 0) {
        for (const SeenFrame& frame : frames) {
            if (frame.audio)
                continue;
            av_new_packet(packet, static_cast<int>(frame.bytes.size()));
            std::copy(frame.bytes.begin(), frame.bytes.end(), packet->data);
            if (avcodec_send_packet(decoder, packet) < 0)
                --pictures; // a refused frame counts against the total
            av_packet_unref(packet);
            while (avcodec_receive_frame(decoder, picture) == 0)
                ++pictures;
        }
        avcodec_send_packet(decoder, nullptr);
        while (avcodec_receive_frame(decoder, picture) == 0)
            ++pictures;
    }
    av_packet_free(&packet);
    av_frame_free(&picture);
    avcodec_free_context(&decoder);
    return pictures;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The URI lines of a playlist.
std::vector<std::string> Links(const std::string& playlist)
{
    std::vector<std::string> links;
    std::istringstream lines(playlist);
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty() && line[0] != '#')
            links.push_back(line);
    return links;
}

// AES-128-CBC with PKCS#7 padding, as HLS segments are enciphered.
std::string Aes(const std::string& data, const uint8_t key[16], const uint8_t iv[16], bool encrypt)
{
    std::string out(data.size() + 16, '\0');
    int length = 0;
    int tail = 0;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(context, EVP_aes_128_cbc(), nullptr, key, iv, encrypt ? 1 : 0);
    EVP_CipherUpdate(context, reinterpret_cast<uint8_t*>(out.data()), &length,
                     reinterpret_cast<const uint8_t*>(data.data()), static_cast<int>(data.size()));
    EVP_CipherFinal_ex(context, reinterpret_cast<uint8_t*>(out.data()) + length, &tail);
    EVP_CIPHER_CTX_free(context);
    out.resize(static_cast<size_t>(length + tail));
    return out;
}

// The IV a playlist's number stands for, big-endian in 16 bytes.
std::array<uint8_t, 16> NumberIv(uint64_t number)
{
    std::array<uint8_t, 16> iv = {};
    for (int i = 0; i < 8; ++i)
        iv[15 - i] = static_cast<uint8_t>(number >> (8 * i));
    return iv;
}

std::string Decrypt(const std::string& data, const uint8_t key[16], int sequence)
{
    return Aes(data, key, NumberIv(static_cast<uint64_t>(sequence)).data(), false);
}

const uint8_t kKey[16] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                          0x98, 0xa9, 0xba, 0xcb, 0xdc, 0xed, 0xfe, 0x0f};
// Offers of a refused frame, one a retry period of the feeder (50 ms): six periods at least.
constexpr size_t kTimingOffers = 7;
// A recording's sound and pictures start and end together within this: sound frames carry their
// own times.
constexpr double kInStep_s = 0.02;
constexpr int kFirstSequence = 10; // IVs 0A, 0B, 0C: nginx writes such digits in upper case

// A recording whose picture size changes, as one encoder makes it.
struct ResizedShape
{
    const char* folder;
    const char* video; // ffmpeg's video options
};

void PrintTo(const ResizedShape& shape, std::ostream* out)
{
    *out << shape.folder;
}

const ResizedShape kResizedShapes[] = {
    {"resizedBFrames", "-c:v libx264 -g 25 -bf 2 -x264-params repeat-headers=1"},
    {"resizedNoBFrames", "-c:v libx264 -g 25 -bf 0 -x264-params repeat-headers=1"},
    {"resizedH265", "-c:v libx265 -x265-params keyint=25:repeat-headers=1:log-level=error"},
};

// The recordings and nginx, made once for every suite of the file.
class HlsRecordings : public ::testing::Environment
{
public:
    void SetUp() override
    {
        av_log_set_level(AV_LOG_ERROR);
        char pattern[] = "/tmp/corvhlsplay-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_root = pattern;
        for (const char* folder : {"ts", "aes", "clear", "hevc", "avc", "long", "audio", "bframes", "x265", "x265fixed",
                                   "x265sound", "x265fmp4", "opengop"})
            mkdir((s_root + "/" + folder).c_str(), 0755);
        WriteRecordings();
        WritePlaylists();
        s_server = NewHttpsFileServer(s_root);
        ASSERT_TRUE(s_server->Start()) << s_server->ErrorText();
        // nginx's own HLS of a stream the test publishes, read once publishing has ended.
        FlvPublishSpec published;
        published.frames = 150;
        for (const char* app : {"hls", "hlskeys"})
            ASSERT_TRUE(FlvPublisher().Write(s_server->Url(app, "cam"), published)) << app;
        const std::string ini = s_root + "/Corvane.ini";
        std::ofstream(ini) << "CaFile=" << CloudSimProcess::PkiFolder() << "/ca.pem\n";
        setenv("CORVANE_INI", ini.c_str(), 1);
    }
    void TearDown() override
    {
        delete s_server;
        s_server = nullptr;
        std::system(("rm -rf '" + s_root + "'").c_str());
    }

    static FlvPublishSpec Hls(const std::string& folder, const std::string& encoder, bool fmp4)
    {
        FlvPublishSpec spec;
        spec.frames = 150; // 6 s at 25 frames a second, an I frame each second
        spec.format = "hls";
        spec.videoEncoder = encoder;
        spec.muxerOptions = {{"hls_time", "2"},
                             {"hls_playlist_type", "vod"},
                             {"start_number", std::to_string(kFirstSequence)},
                             {"hls_segment_filename", s_root + "/" + folder + (fmp4 ? "/s%d.m4s" : "/s%d.ts")}};
        if (fmp4) {
            spec.muxerOptions.push_back({"hls_segment_type", "fmp4"});
            spec.muxerOptions.push_back({"hls_fmp4_init_filename", "init.mp4"});
        }
        return spec;
    }
    static void WriteRecordings()
    {
        ASSERT_TRUE(FlvPublisher().Write(s_root + "/ts/index.m3u8", Hls("ts", "libx264", false)));
        WriteFile(s_root + "/aes/k.key", std::string(reinterpret_cast<const char*>(kKey), 16));
        WriteFile(s_root + "/aes/keyinfo", "k.key\n" + s_root + "/aes/k.key\n");
        FlvPublishSpec aes = Hls("aes", "libx264", false);
        aes.muxerOptions.push_back({"hls_key_info_file", s_root + "/aes/keyinfo"});
        ASSERT_TRUE(FlvPublisher().Write(s_root + "/aes/index.m3u8", aes));
        ASSERT_TRUE(FlvPublisher().Write(s_root + "/hevc/index.m3u8", Hls("hevc", "libx265", true)));
        ASSERT_TRUE(FlvPublisher().Write(s_root + "/avc/index.m3u8", Hls("avc", "libx264", true)));
        FlvPublishSpec audioOnly = Hls("audio", "libx264", false);
        audioOnly.video = false;
        ASSERT_TRUE(FlvPublisher().Write(s_root + "/audio/index.m3u8", audioOnly));
        FlvPublishSpec longer = Hls("long", "libx264", false);
        longer.frames = 500; // ten blocks of 50 frames
        ASSERT_TRUE(FlvPublisher().Write(s_root + "/long/index.m3u8", longer));
        FlvPublishSpec bFrames = Hls("bframes", "libx264", false);
        bFrames.bFrames = 3;
        bFrames.lowLatency = false;
        FlvPublisher bFramesPublisher;
        ASSERT_TRUE(bFramesPublisher.Write(s_root + "/bframes/index.m3u8", bFrames));
        s_bFramesMd5 = bFramesPublisher.ReferenceMd5();
        // 12 s of libx265 at its own settings: open GOPs, whose key pictures after the first are
        // CRA pictures followed by leading pictures that reference the GOP before.
        const std::string x265 = s_root + "/x265";
        ASSERT_EQ(FfmpegProgram::Make("-f lavfi -i testsrc2=size=320x240:rate=25 -t 12 -c:v libx265 "
                                      "-x265-params keyint=50:log-level=error -f hls -hls_time 2 "
                                      "-hls_playlist_type vod -hls_segment_filename '" +
                                      x265 + "/s%d.ts' '" + x265 + "/index.m3u8'"),
                  "");
        s_x265Md5 = FfmpegProgram::PictureMd5(x265 + "/index.m3u8");
        // The same with a key picture exactly every 2 s and no scene cuts, at another size.
        const std::string fixed = s_root + "/x265fixed";
        ASSERT_EQ(
            FfmpegProgram::Make("-f lavfi -i testsrc2=size=640x360:rate=25 -t 12 -c:v libx265 "
                                "-x265-params keyint=50:min-keyint=50:scenecut=0:log-level=error -pix_fmt yuv420p "
                                "-f hls -hls_time 2 -hls_playlist_type vod -hls_segment_filename '" +
                                fixed + "/s%d.ts' '" + fixed + "/index.m3u8'"),
            "");
        s_x265FixedMd5 = FfmpegProgram::PictureMd5(fixed + "/index.m3u8");
        // 30 s of it with sound.
        const std::string sound = s_root + "/x265sound";
        ASSERT_EQ(FfmpegProgram::Make("-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=frequency=500 -t 30 "
                                      "-c:v libx265 -x265-params keyint=50:min-keyint=50:scenecut=0:log-level=error "
                                      "-pix_fmt yuv420p -c:a aac -f hls -hls_time 2 -hls_playlist_type vod "
                                      "-hls_segment_filename '" +
                                      sound + "/s%d.ts' '" + sound + "/index.m3u8'"),
                  "");
        s_x265SoundMd5 = FfmpegProgram::PictureMd5(sound + "/index.m3u8");
        // The same in fragmented MP4 segments.
        const std::string fmp4 = s_root + "/x265fmp4";
        ASSERT_EQ(
            FfmpegProgram::Make("-i '" + sound +
                                "/index.m3u8' -c copy -bsf:a aac_adtstoasc -f hls -hls_time 2 -hls_playlist_type vod "
                                "-hls_segment_type fmp4 -hls_fmp4_init_filename init.mp4 "
                                "-hls_segment_filename '" +
                                fmp4 + "/s%d.m4s' '" + fmp4 + "/index.m3u8'"),
            "");
        s_x265Fmp4Md5 = FfmpegProgram::PictureMd5(fmp4 + "/index.m3u8");
        MakeResizedRecordings();
        // H.264 whose key pictures after the first are I pictures with a recovery point, not IDR.
        const std::string openGop = s_root + "/opengop";
        ASSERT_EQ(
            FfmpegProgram::Make("-f lavfi -i testsrc2=size=320x240:rate=25 -t 6 -c:v libx264 -preset ultrafast "
                                "-bf 3 -x264-params open-gop=1:keyint=50:min-keyint=50:scenecut=0 -pix_fmt yuv420p "
                                "-f hls -hls_time 2 -hls_playlist_type vod -hls_segment_filename '" +
                                openGop + "/s%d.ts' '" + openGop + "/index.m3u8'"),
            "");
        s_openGopMd5 = FfmpegProgram::PictureMd5(openGop + "/index.m3u8");
    }
    // A camera re-configured while streaming: 3 s at 320x240, then 3 s at 640x360, with the
    // parameter sets in band and sound, joined without re-encoding; H.264 with B-frames and
    // without, and H.265.
    static void MakeResizedRecordings()
    {
        for (const ResizedShape& shape : kResizedShapes) {
            const std::string folder = s_root + "/" + shape.folder;
            mkdir(folder.c_str(), 0755);
            for (const char* size : {"320x240", "640x360"})
                ASSERT_EQ(FfmpegProgram::Make("-f lavfi -i testsrc2=size=" + std::string(size) +
                                              ":rate=25 -f lavfi -i sine=frequency=500 -t 3 " + shape.video +
                                              " -pix_fmt yuv420p -c:a aac -f mpegts '" + folder + "/" + size + ".ts'"),
                          "");
            std::ofstream(folder + "/parts.txt")
                << "file '" << folder << "/320x240.ts'\nfile '" << folder << "/640x360.ts'\n";
            ASSERT_EQ(FfmpegProgram::Make("-f concat -safe 0 -i '" + folder +
                                          "/parts.txt' -c copy -f hls -hls_time 2 -hls_playlist_type vod "
                                          "-hls_segment_filename '" +
                                          folder + "/s%d.ts' '" + folder + "/index.m3u8'"),
                      "");
            s_resizedMd5[shape.folder] = FfmpegProgram::PictureMd5(folder + "/index.m3u8");
        }
    }
    // Cipher text may begin with a transport stream's sync byte and its length not be whole
    // packets (nginx's keys do that once in 256 publishings): each segment enciphered anew
    // under an IV chosen so that its first byte is the sync byte.
    static void WriteSyncByteFirstPlaylist(const std::vector<std::string>& links)
    {
        std::string playlist = "#EXTM3U\n";
        int notWholePackets = 0;
        for (const std::string& link : links) {
            const std::string plain = ReadFile(s_root + "/clear/" + link);
            uint64_t number = 0;
            while (Aes(plain.substr(0, 16), kKey, NumberIv(number).data(), true)[0] != '\x47') {
                ASSERT_LT(++number, 100000u);
            }
            const std::string cipher = Aes(plain, kKey, NumberIv(number).data(), true);
            notWholePackets += cipher.size() % 188 != 0 ? 1 : 0;
            WriteFile(s_root + "/aes/sync-" + link, cipher);
            char iv[40] = {};
            snprintf(iv, sizeof iv, "0x%032llx", static_cast<unsigned long long>(number));
            playlist += std::string("#EXT-X-KEY:METHOD=AES-128,URI=\"k.key\",IV=") + iv + "\n#EXTINF:2.0,\nsync-" +
                        link + "\n";
        }
        ASSERT_GT(notWholePackets, 0);
        WriteFile(s_root + "/aes/syncfirst.m3u8", playlist + "#EXT-X-ENDLIST\n");
    }
    // The clear twin of the AES recording, the same with upper-case IV attributes, and playlists
    // written by hand around the muxer's segments.
    static void WritePlaylists()
    {
        // The muxer writes the media sequence number as the IV; without the attribute a player
        // must use that number itself.
        std::string aes = ReadFile(s_root + "/aes/index.m3u8");
        const size_t iv = aes.find(",IV=0x");
        ASSERT_NE(iv, std::string::npos) << aes;
        aes.erase(iv, aes.find('\n', iv) - iv);
        WriteFile(s_root + "/aes/noiv.m3u8", aes);
        const std::vector<std::string> links = Links(aes);
        ASSERT_EQ(links.size(), 3u) << aes;
        std::string clear = "#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:" + std::to_string(kFirstSequence) + "\n";
        std::string upper = clear;
        for (size_t i = 0; i < links.size(); ++i) {
            const int sequence = kFirstSequence + static_cast<int>(i);
            WriteFile(s_root + "/clear/" + links[i], Decrypt(ReadFile(s_root + "/aes/" + links[i]), kKey, sequence));
            clear += "#EXTINF:2.0,\n" + links[i] + "\n";
            char iv[40] = {};
            snprintf(iv, sizeof iv, "0X%032X", sequence);
            upper +=
                std::string("#EXT-X-KEY:METHOD=AES-128,URI=\"k.key\",IV=") + iv + "\n#EXTINF:2.0,\n" + links[i] + "\n";
        }
        WriteFile(s_root + "/clear/index.m3u8", clear + "#EXT-X-ENDLIST\n");
        WriteFile(s_root + "/aes/upper.m3u8", upper + "#EXT-X-ENDLIST\n");
        WriteSyncByteFirstPlaylist(links);
        // The timeline of three blocks of 2.0, 2.5 and 3.0 s; segment links relative and "/".
        WriteFile(s_root + "/ts/extinf.m3u8", "#EXTM3U\n#EXTINF:2.0,\ns10.ts\n#EXTINF:2.5,\n/ts/s11.ts\n"
                                              "#EXTINF:3.0,\ns12.ts\n#EXT-X-ENDLIST\n");
        WriteFile(s_root + "/ts/missing.m3u8", "#EXTM3U\n#EXTINF:2.0,\ns10.ts\n#EXTINF:2.0,\ngone.ts\n"
                                               "#EXTINF:2.0,\ns12.ts\n#EXT-X-ENDLIST\n");
        WriteFile(s_root + "/master.m3u8", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\navc/index.m3u8\n"
                                           "#EXT-X-STREAM-INF:BANDWIDTH=1200000\n/ts/index.m3u8\n");
        WriteFile(s_root + "/drm.m3u8", "#EXTM3U\n#EXT-X-KEY:METHOD=SAMPLE-AES,URI=\"skd://k\",KEYFORMAT=\"com.apple."
                                        "streamingkeydelivery\"\n#EXTINF:2.0,\nts/s10.ts\n#EXT-X-ENDLIST\n");
        WriteFile(s_root + "/sample-aes.m3u8", "#EXTM3U\n#EXT-X-KEY:METHOD=SAMPLE-AES,URI=\"aes/k.key\"\n"
                                               "#EXTINF:2.0,\nts/s10.ts\n#EXT-X-ENDLIST\n");
        std::string longUri =
            "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"" + std::string(10240, 'k') + "\"\n#EXTINF:2.0,\nts/s10.ts\n";
        WriteFile(s_root + "/long-uri.m3u8", longUri);
        std::string many = "#EXTM3U\n";
        for (int i = 0; i < 100000; ++i)
            many += "#EXTINF:2.0,\ngone" + std::to_string(i % 7) + ".ts\n";
        WriteFile(s_root + "/oversized.m3u8", many + "#EXT-X-ENDLIST\n");
        std::string lines = "#EXTM3U\n";
        for (int i = 0; i < 100000; ++i)
            lines += "ts/s10.ts\n";
        WriteFile(s_root + "/many.m3u8", lines + "#EXT-X-ENDLIST\n");
        const std::string segment = ReadFile(s_root + "/ts/s10.ts");
        WriteFile(s_root + "/ts/cut.ts", segment.substr(0, segment.size() / 3));
        WriteFile(s_root + "/barrier", "barrier\n");
        WriteFile(s_root + "/ts/cut.m3u8", "#EXTM3U\n#EXTINF:2.0,\ncut.ts\n#EXTINF:2.0,\ns11.ts\n#EXT-X-ENDLIST\n");
    }

    static std::string s_root;
    static NginxRtmpServer* s_server;
    static std::vector<std::string> s_bFramesMd5; // its pictures as libavcodec decodes them
    static std::vector<std::string> s_x265Md5;    // its pictures as the ffmpeg program decodes them
    static std::vector<std::string> s_x265FixedMd5;
    static std::vector<std::string> s_x265SoundMd5;
    static std::vector<std::string> s_x265Fmp4Md5;
    static std::map<std::string, std::vector<std::string>> s_resizedMd5; // by folder
    static std::vector<std::string> s_openGopMd5;
};

std::string HlsRecordings::s_root;
std::vector<std::string> HlsRecordings::s_bFramesMd5;
std::vector<std::string> HlsRecordings::s_x265Md5;
std::vector<std::string> HlsRecordings::s_x265FixedMd5;
std::vector<std::string> HlsRecordings::s_x265SoundMd5;
std::vector<std::string> HlsRecordings::s_x265Fmp4Md5;
std::map<std::string, std::vector<std::string>> HlsRecordings::s_resizedMd5;
std::vector<std::string> HlsRecordings::s_openGopMd5;
NginxRtmpServer* HlsRecordings::s_server = nullptr;
const ::testing::Environment* const g_recordings = ::testing::AddGlobalTestEnvironment(new HlsRecordings);

class HlsPlayTest : public ::testing::Test
{
protected:
    std::string Url(const std::string& name) { return s_server->HttpsBase() + "/" + name; }
    static int Count(const std::string& log, const std::string& path)
    {
        int count = 0;
        for (size_t at = log.find("GET " + path + " "); at != std::string::npos;
             at = log.find("GET " + path + " ", at + 1))
            ++count;
        return count;
    }
    // Requests for the path that nginx has answered so far. nginx writes a request's log line
    // after sending its last byte, so the player may already be playing a segment that is not in
    // the log yet; one worker answers in turn, so once a request sent now is in the log, every
    // earlier one is too.
    int Requests(const std::string& path)
    {
        static int s_barriers = 0;
        const std::string barrier = "/barrier?" + std::to_string(++s_barriers);
        std::string body;
        HlsDownload(s_server->HttpsBase() + barrier, HlsDownloadMode::Text, 1024, body);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::string log = ReadFile(s_server->AccessLog());
        while (Count(log, barrier) == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            log = ReadFile(s_server->AccessLog());
        }
        EXPECT_EQ(Count(log, barrier), 1) << "nginx did not log " << barrier;
        return Count(log, path);
    }

    // Opens the playlist and waits for the end of its playing.
    int PlayToEnd(const std::string& name, int startPosition_ms = -1)
    {
        const int port = registry.OpenHLS(Url(name).c_str(), startPosition_ms, 0);
        EXPECT_GT(port, 0);
        EXPECT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE)) << name;
        return port;
    }

    void SetUp() override
    {
        ASSERT_NE(s_server, nullptr);
        registry.SetStreamCallBack(&FrameSink::OnFrame, &sink);
    }

    const std::string& s_root = HlsRecordings::s_root;
    NginxRtmpServer*& s_server = HlsRecordings::s_server;
    CStreamMdl registry;
    PullEvents events{registry};
    FrameSink sink;
};

TEST_F(HlsPlayTest, PlainTsPlaysEveryFrameOnThePlaylistsTimeline)
{
    const int port = PlayToEnd("ts/index.m3u8");
    EXPECT_EQ(registry.GetDuration(port), 5960.0); // EXTINF 2, 2 and 1.96
    const std::vector<SeenFrame> frames = sink.Frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_FALSE(frames[0].audio);
    EXPECT_TRUE(frames[0].key);
    EXPECT_EQ(frames[0].time_ms, 0u);
    int video = 0;
    int audio = 0;
    // The sound starts with the pictures and runs on without a gap, each frame at its own time:
    // 1024 samples at 8 kHz each.
    uint32_t nextAudio_ms = 0;
    for (const SeenFrame& frame : frames) {
        if (frame.audio) {
            ++audio;
            EXPECT_EQ(frame.time_ms, nextAudio_ms) << "sound frame " << audio;
            nextAudio_ms = frame.time_ms + static_cast<uint32_t>(frame.bytes.size() / 2 * 1000 / 8000);
            EXPECT_FALSE(frame.key);
            EXPECT_EQ(frame.channels, 1);
        } else {
            EXPECT_EQ(frame.codec, 0);
            EXPECT_EQ(frame.time_ms, static_cast<uint32_t>(video * 40)) << video;
            ++video;
        }
    }
    EXPECT_EQ(video, 150);
    EXPECT_GT(audio, 0);
    EXPECT_EQ(DecodedPictures(frames, false), 150);
    registry.close(port);
}

// Open-GOP H.264 over HLS: key pictures that are not IDR are decoded with the parameter sets in
// hand; every picture is shown as ffmpeg decodes it, and the MP4 written meanwhile holds them all.
TEST_F(HlsPlayTest, OpenGopKeyPicturesAreDecodedAndRecorded)
{
    const std::vector<std::string>& reference = HlsRecordings::s_openGopMd5;
    ASSERT_EQ(reference.size(), 150u);
    registry.SetStreamCallBack(nullptr, nullptr);
    PlayerOutput output;
    const int port = registry.OpenHLS(Url("opengop/index.m3u8").c_str(), -1, 0);
    ASSERT_GT(port, 0);
    const std::string mp4 = s_root + "/opengop.mp4";
    ASSERT_TRUE(registry.StartConvMp4(port, mp4.c_str()));
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE));
    EXPECT_TRUE(registry.StopConvMp4(port));
    registry.close(port);
    EXPECT_EQ(output.PictureMd5(), reference);
    EXPECT_EQ(FfmpegProgram::DecodeMessages(mp4), "");
    EXPECT_EQ(FfmpegProgram::PictureMd5(mp4), reference);
}

// Every picture up to a change of picture size is shown, those the decoder held back for
// reordering too, then every picture of the new size; and an MP4 recorded across the change holds
// every picture of both sizes as ffmpeg decodes the source: the key pictures after the change
// carry their parameter sets.
// "" when both hold the same pictures, else where they part.
std::string PictureDifference(const std::vector<std::string>& shown, const std::vector<std::string>& reference)
{
    size_t same = 0;
    while (same < shown.size() && same < reference.size() && shown[same] == reference[same])
        ++same;
    if (same == shown.size() && same == reference.size())
        return "";
    return std::to_string(shown.size()) + " pictures of " + std::to_string(reference.size()) + ", the first " +
           std::to_string(same) + " the same";
}

class HlsResized : public HlsPlayTest, public ::testing::WithParamInterface<ResizedShape>
{};

TEST_P(HlsResized, ShowsAndRecordsEveryPictureOfBothSizes)
{
    const std::vector<std::string>& reference = HlsRecordings::s_resizedMd5[GetParam().folder];
    ASSERT_EQ(reference.size(), 150u);
    registry.SetStreamCallBack(nullptr, nullptr);
    PlayerOutput output;
    const int port = registry.OpenHLS(Url(std::string(GetParam().folder) + "/index.m3u8").c_str(), -1, 0);
    ASSERT_GT(port, 0);
    const std::string mp4 = s_root + "/" + GetParam().folder + ".mp4";
    ASSERT_TRUE(registry.StartConvMp4(port, mp4.c_str()));
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE));
    EXPECT_TRUE(registry.StopConvMp4(port));
    registry.close(port);
    EXPECT_EQ(PictureDifference(output.PictureMd5(), reference), "");
    EXPECT_EQ(FfmpegProgram::DecodeMessages(mp4), "");
    EXPECT_EQ(PictureDifference(FfmpegProgram::PictureMd5(mp4), reference), "");
}

INSTANTIATE_TEST_SUITE_P(Shapes, HlsResized, ::testing::ValuesIn(kResizedShapes),
                         [](const ::testing::TestParamInfo<ResizedShape>& info) {
                             return std::string(info.param.folder);
                         });

// Into a player: the B-frames' pictures are shown in presentation order with their own times,
// every one to the last before the end is reported, so a caller closing the stream at the end
// has seen them all; and the MP4 file written meanwhile holds them all.
TEST_F(HlsPlayTest, ABFrameRecordingShowsEveryPictureInAPlayerBeforeItsEndAndIsRecordedWhole)
{
    const std::vector<std::string>& reference = HlsRecordings::s_bFramesMd5;
    ASSERT_EQ(reference.size(), 150u);
    registry.SetStreamCallBack(nullptr, nullptr);
    PlayerOutput output;
    const int port = registry.OpenHLS(Url("bframes/index.m3u8").c_str(), -1, 0);
    const std::string mp4 = s_root + "/bframes.mp4";
    ASSERT_TRUE(registry.StartConvMp4(port, mp4.c_str()));
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE));
    EXPECT_TRUE(registry.StopConvMp4(port));
    registry.close(port);
    const std::vector<PlayerOutput::Picture> pictures = output.Pictures();
    ASSERT_EQ(pictures.size(), reference.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_EQ(pictures[i].md5, reference[i]) << "picture " << i;
        if (i > 0)
            EXPECT_EQ(pictures[i].time - pictures[i - 1].time, 40) << "picture " << i;
    }
    EXPECT_EQ(FfmpegProgram::DecodeMessages(mp4), "");
    EXPECT_EQ(FfmpegProgram::PictureMd5(mp4), reference);
    EXPECT_NEAR(FfmpegProgram::StreamDuration_s(mp4, "v:0"), 6.0, 0.001);
}

// The key picture at 8 s of the libx265 recording, and its leading pictures: those after it in
// decode order that are shown before it.
constexpr int kX265KeyPicture_ms = 8000;
constexpr int kX265SeekTarget_ms = 9000;
constexpr size_t kX265PicturesFromKey = 100;

int LeadingPictures(const std::string& path, double key_s)
{
    const std::vector<FfmpegProgram::Packet> packets = FfmpegProgram::Packets(path, "v:0");
    const double start_s = packets.empty() ? 0 : packets.front().time_s; // MPEG-TS starts late
    int leading = 0;
    for (size_t i = 0; i < packets.size(); ++i) {
        if (!packets[i].key || std::abs(packets[i].time_s - start_s - key_s) > 0.001)
            continue;
        while (i + 1 + leading < packets.size() && packets[i + 1 + leading].time_s < packets[i].time_s)
            ++leading;
    }
    return leading;
}

// Open-GOP H.265: the leading pictures of a key picture after the first reference pictures before
// it. A seek goes on from the key picture before its target, where they cannot be decoded: they
// are not shown, as ffmpeg leaves them out, and neither is what the decoder held from before.
// Every picture shown is one of ffmpeg's own decode, those from the key picture on all of them.
TEST_F(HlsPlayTest, AnH265SeekShowsOnlyPicturesOfFfmpegsDecode)
{
    const std::vector<std::string>& reference = HlsRecordings::s_x265Md5;
    ASSERT_EQ(reference.size(), 300u);
    ASSERT_GT(LeadingPictures(s_root + "/x265/index.m3u8", kX265KeyPicture_ms / 1000.0), 0);
    const std::set<std::string> decoded(reference.begin(), reference.end());
    registry.SetStreamCallBack(nullptr, nullptr);
    PlayerOutput output;
    const int port = registry.OpenHLS(Url("x265/index.m3u8").c_str(), -1, 0);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(output.WaitForPictures(25));
    registry.seek(port, kX265SeekTarget_ms);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_SEEK_DONE));
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE));
    registry.close(port);
    const std::vector<PlayerOutput::Picture> pictures = output.Pictures();
    for (size_t i = 0; i < pictures.size(); ++i)
        EXPECT_EQ(decoded.count(pictures[i].md5), 1u) << "picture " << i << " at " << pictures[i].time << " ms";
    const size_t key = reference.size() - kX265PicturesFromKey;
    ASSERT_GE(pictures.size(), kX265PicturesFromKey);
    for (size_t i = 0; i < kX265PicturesFromKey; ++i)
        EXPECT_EQ(pictures[pictures.size() - kX265PicturesFromKey + i].md5, reference[key + i])
            << "picture " << key + i;
}

struct X265RecordingCase
{
    const char* name;
    int startPosition_ms;       // negative: from the start
    size_t recordAfterPictures; // 0: from the first key picture played
};

class HlsX265Recording : public HlsPlayTest, public ::testing::WithParamInterface<X265RecordingCase>
{};

// An MP4 recording begins with a key picture: when that is one in the middle of open-GOP H.265,
// its leading pictures cannot be decoded from the file and are not stored. The file holds the
// pictures from its key picture to the end as ffmpeg decodes the source, and stores no other.
TEST_P(HlsX265Recording, StoresOnlyWhatDecodes)
{
    const X265RecordingCase& c = GetParam();
    const std::vector<std::string>& reference = HlsRecordings::s_x265Md5;
    ASSERT_EQ(reference.size(), 300u);
    registry.SetStreamCallBack(nullptr, nullptr);
    PlayerOutput output;
    const int port = registry.OpenHLS(Url("x265/index.m3u8").c_str(), c.startPosition_ms, 0);
    ASSERT_GT(port, 0);
    const std::string mp4 = s_root + "/" + c.name + ".mp4";
    ASSERT_TRUE(output.WaitForPictures(c.recordAfterPictures));
    ASSERT_TRUE(registry.StartConvMp4(port, mp4.c_str()));
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE));
    EXPECT_TRUE(registry.StopConvMp4(port));
    registry.close(port);
    const std::vector<std::string> shown = output.PictureMd5();
    if (c.startPosition_ms < 0)
        EXPECT_EQ(shown, reference);
    else
        EXPECT_EQ(shown, std::vector<std::string>(reference.end() - kX265PicturesFromKey, reference.end()));
    EXPECT_EQ(FfmpegProgram::DecodeMessages(mp4), "");
    const std::vector<std::string> recorded = FfmpegProgram::PictureMd5(mp4);
    EXPECT_EQ(FfmpegProgram::PacketCount(mp4, "v:0"), static_cast<int>(recorded.size()));
    ASSERT_LT(recorded.size(), reference.size()); // from a key picture in the middle
    EXPECT_EQ(recorded, std::vector<std::string>(reference.end() - recorded.size(), reference.end()));
    if (c.startPosition_ms >= 0)
        EXPECT_EQ(recorded.size(), kX265PicturesFromKey);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, HlsX265Recording,
    ::testing::Values(X265RecordingCase{"atTheStartPosition", kX265SeekTarget_ms, 0},
                      X265RecordingCase{"whilePlaying", -1, 25}), // the next key picture is the one at 2 s
    [](const ::testing::TestParamInfo<X265RecordingCase>& info) { return std::string(info.param.name); });

struct X265SeekCase
{
    const char* name;
    const char* folder;
    int seekAt_ms; // once a picture this late was shown
    int target_ms;
    size_t recordAfterPictures; // 0: from the start
    size_t stopAfterPictures;   // shown after the seek; 0: at the end
};

class HlsX265SeekRecording : public HlsPlayTest, public ::testing::WithParamInterface<X265SeekCase>
{
protected:
    void TearDown() override
    {
        // A failed case keeps its file, out of the folder that goes with the suite, to be looked at.
        if (!HasFailure() || m_mp4.empty())
            return;
        const std::string kept = "/tmp/corvhlsplay-" + std::to_string(getpid()) + "-" + GetParam().name + ".mp4";
        if (std::rename(m_mp4.c_str(), kept.c_str()) == 0)
            std::printf("the MP4 file is kept: %s\n", kept.c_str());
    }

    std::string m_mp4;
};

// An MP4 recording across a seek in open-GOP H.265 with B-frames, started at the first picture
// or at a key picture in the middle, with or without sound, to the end or stopped meanwhile:
// ffmpeg reads it without an error, and every picture stored decodes, in display order: those
// before the seek, then those from the key picture before the target on.
TEST_P(HlsX265SeekRecording, HoldsTwoRunsOfPicturesThatAllDecode)
{
    const X265SeekCase& c = GetParam();
    const std::string folder = c.folder;
    const std::vector<std::string>& reference = folder == "x265"        ? HlsRecordings::s_x265Md5
                                                : folder == "x265fixed" ? HlsRecordings::s_x265FixedMd5
                                                : folder == "x265sound" ? HlsRecordings::s_x265SoundMd5
                                                                        : HlsRecordings::s_x265Fmp4Md5;
    ASSERT_GE(reference.size(), 300u);
    registry.SetStreamCallBack(nullptr, nullptr);
    PlayerOutput output;
    const int port = registry.OpenHLS(Url(std::string(c.folder) + "/index.m3u8").c_str(), -1, 0);
    ASSERT_GT(port, 0);
    m_mp4 = s_root + "/" + c.name + ".mp4";
    const std::string& mp4 = m_mp4;
    ASSERT_TRUE(output.WaitForPictures(c.recordAfterPictures));
    ASSERT_TRUE(registry.StartConvMp4(port, mp4.c_str()));
    ASSERT_TRUE(output.WaitForPictures(c.seekAt_ms / 40));
    const size_t shownAtSeek = output.PictureMd5().size();
    registry.seek(port, c.target_ms);
    if (c.stopAfterPictures == 0)
        ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 1, 60000));
    else
        ASSERT_TRUE(output.WaitForPictures(shownAtSeek + c.stopAfterPictures));
    EXPECT_TRUE(registry.StopConvMp4(port));
    registry.close(port);
    EXPECT_EQ(FfmpegProgram::DecodeMessages(mp4), "");
    const std::vector<std::string> recorded = FfmpegProgram::PictureMd5(mp4);
    EXPECT_EQ(FfmpegProgram::PacketCount(mp4, "v:0"), static_cast<int>(recorded.size()));
    // In display order: later in ffmpeg's decode each, but for the one step back of a backward
    // seek; every picture is one of ffmpeg's decode, and the last its last. No picture is missing
    // but where the forward seek leaps: each run ends whole, at the seek and at the stop.
    int stepsBack = 0;
    int leaps = 0;
    long previous = -1;
    for (size_t i = 0; i < recorded.size(); ++i) {
        const auto found = std::find(reference.begin(), reference.end(), recorded[i]);
        ASSERT_NE(found, reference.end())
            << "picture " << i << " of " << recorded.size()
            << " in the file is none of the source's; the picture before it is " << previous << " of the source";
        const long index = found - reference.begin();
        if (index <= previous)
            ++stepsBack;
        else if (previous >= 0 && index > previous + 1)
            ++leaps;
        previous = index;
    }
    EXPECT_EQ(stepsBack, c.target_ms < c.seekAt_ms ? 1 : 0);
    EXPECT_LE(leaps, c.target_ms < c.seekAt_ms ? 0 : 1);
    if (c.stopAfterPictures == 0)
        EXPECT_EQ(previous, static_cast<long>(reference.size()) - 1);
}

INSTANTIATE_TEST_SUITE_P(Seeks, HlsX265SeekRecording,
                         ::testing::Values(X265SeekCase{"forward", "x265", 3000, 9000, 0, 0},
                                           X265SeekCase{"backward", "x265", 3000, 1000, 0, 0},
                                           X265SeekCase{"forwardStartedLate", "x265fixed", 3000, 9000, 12, 0},
                                           // With sound, stopped 5 s after the seek.
                                           X265SeekCase{"forwardWithSound", "x265sound", 5000, 15000, 50, 125},
                                           X265SeekCase{"backwardWithSound", "x265sound", 5000, 1000, 50, 125},
                                           X265SeekCase{"forwardInMp4Segments", "x265fmp4", 5000, 15000, 50, 125}),
                         [](const ::testing::TestParamInfo<X265SeekCase>& info) {
                             return std::string(info.param.name);
                         });

struct SoundCase
{
    const char* name;
    const char* playlist;       // 150 pictures
    size_t recordAfterPictures; // 0: from the start
};

class HlsSound : public HlsPlayTest, public ::testing::WithParamInterface<SoundCase>
{};

// A player's recording is read a block ahead of playback, its sound too: the MP4 file written
// meanwhile, from the start or from a key frame in the middle, holds the sound of its pictures
// in step with them, to where the recording's sound ends.
TEST_P(HlsSound, SoundReadAheadOfPlaybackIsRecordedInStep)
{
    const SoundCase& c = GetParam();
    registry.close(PlayToEnd(c.playlist)); // to the stream callback: the sound the player will play
    long soundBytes = 0;
    for (const SeenFrame& frame : sink.Frames())
        if (frame.audio)
            soundBytes += static_cast<long>(frame.bytes.size());
    ASSERT_GT(soundBytes, 0);
    registry.SetStreamCallBack(nullptr, nullptr);
    PlayerOutput output;
    const int port = registry.OpenHLS(Url(c.playlist).c_str(), -1, 0);
    ASSERT_GT(port, 0);
    const std::string mp4 = s_root + "/" + c.name + ".mp4";
    ASSERT_TRUE(output.WaitForPictures(c.recordAfterPictures));
    ASSERT_TRUE(registry.StartConvMp4(port, mp4.c_str()));
    ASSERT_TRUE(output.WaitForPictures(150));
    EXPECT_TRUE(output.WaitForSound(soundBytes));
    EXPECT_TRUE(registry.StopConvMp4(port));
    registry.close(port);
    EXPECT_EQ(FfmpegProgram::Codecs(mp4), (std::vector<std::string>{"h264", "aac"}));
    EXPECT_EQ(FfmpegProgram::DecodeMessages(mp4), "");
    if (c.recordAfterPictures == 0)
        EXPECT_NEAR(FfmpegProgram::StreamDuration_s(mp4, "v:0"), 6.0, 0.001);
    EXPECT_NEAR(FfmpegProgram::StreamStart_s(mp4, "a:0"), FfmpegProgram::StreamStart_s(mp4, "v:0"), kInStep_s);
    const std::string source = s_root + "/" + c.playlist;
    EXPECT_NEAR(FfmpegProgram::StreamEnd_s(mp4, "v:0") - FfmpegProgram::StreamEnd_s(mp4, "a:0"),
                FfmpegProgram::StreamEnd_s(source, "v:0") - FfmpegProgram::StreamEnd_s(source, "a:0"), kInStep_s);
}

INSTANTIATE_TEST_SUITE_P(Recordings, HlsSound,
                         ::testing::Values(SoundCase{"bFramesFromTheStart", "bframes/index.m3u8", 0},
                                           SoundCase{"fromTheMiddle", "ts/index.m3u8", 50}),
                         [](const ::testing::TestParamInfo<SoundCase>& info) { return std::string(info.param.name); });

TEST_F(HlsPlayTest, AesWithoutIvWithUpperCaseIvAndWithTheSyncByteFirstGiveTheClearFrames)
{
    PlayToEnd("clear/index.m3u8");
    const std::vector<std::string> clear = VideoMd5(sink.Frames());
    ASSERT_EQ(clear.size(), 150u);
    for (const char* name : {"aes/noiv.m3u8", "aes/upper.m3u8", "aes/syncfirst.m3u8"}) {
        FrameSink other;
        registry.SetStreamCallBack(&FrameSink::OnFrame, &other);
        PlayToEnd(name);
        EXPECT_EQ(VideoMd5(other.Frames()), clear) << name;
    }
}

class HlsFmp4 : public HlsPlayTest, public ::testing::WithParamInterface<const char*>
{};

TEST_P(HlsFmp4, DecodesEveryPicture)
{
    const bool hevc = std::string(GetParam()) == "hevc";
    PlayToEnd(std::string(GetParam()) + "/index.m3u8");
    const std::vector<SeenFrame> frames = sink.Frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(frames[0].key);
    EXPECT_EQ(frames[0].codec, hevc ? 1 : 0);
    EXPECT_EQ(VideoMd5(frames).size(), 150u);
    EXPECT_EQ(DecodedPictures(frames, hevc), 150);
}

INSTANTIATE_TEST_SUITE_P(Codecs, HlsFmp4, ::testing::Values("hevc", "avc"));

TEST_F(HlsPlayTest, MasterPlaysTheGreaterBandwidthFromItsSlashLink)
{
    const int high = Requests("/ts/index.m3u8");
    const int low = Requests("/avc/index.m3u8");
    PlayToEnd("master.m3u8?session=7");
    EXPECT_EQ(Requests("/ts/index.m3u8"), high + 1);
    EXPECT_EQ(Requests("/avc/index.m3u8"), low);
    EXPECT_EQ(VideoMd5(sink.Frames()).size(), 150u);
}

TEST_F(HlsPlayTest, StartPositionSeeksBeforeTheFirstFrame)
{
    const int before = Requests("/ts/s12.ts");
    const int port = PlayToEnd("ts/extinf.m3u8", 5000);
    EXPECT_EQ(registry.GetDuration(port), 7500.0);
    const std::vector<int> codes = events.Codes(port);
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[0], CORV_EVENT_SEEK_DONE);
    const std::vector<SeenFrame> frames = sink.Frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].time_ms, 4500u); // the third block starts the timeline
    EXPECT_EQ(VideoMd5(frames).size(), 50u);
    EXPECT_EQ(Requests("/ts/s12.ts") - before, 1); // libcurl sends the link without its dot segment
}

TEST_F(HlsPlayTest, SeekPlaysItsBlockAndAnOutOfRangeSeekReplaysTheHeldOne)
{
    const int third = Requests("/ts/s12.ts");
    const int second = Requests("/ts/s11.ts");
    sink.Refuse(true);
    const int port = registry.OpenHLS(Url("ts/extinf.m3u8").c_str(), -1, 0);
    ASSERT_TRUE(sink.WaitForOffers(2));
    // A refused frame is offered again until it is taken.
    EXPECT_EQ(sink.Offers()[0], sink.Offers()[1]);
    EXPECT_EQ(registry.seek(port, 4500), false);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_SEEK_DONE));
    sink.Refuse(false);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE));
    EXPECT_EQ(VideoMd5(sink.Frames()).size(), 50u); // the third block only
    EXPECT_EQ(Requests("/ts/s12.ts"), third + 1);
    EXPECT_EQ(Requests("/ts/s11.ts"), second);
    registry.close(port);
}

TEST_F(HlsPlayTest, SeekOutsideTheRecordingResetsAndReplaysTheHeldBlock)
{
    sink.Refuse(true);
    const int port = registry.OpenHLS(Url("ts/index.m3u8").c_str(), -1, 0);
    ASSERT_TRUE(sink.WaitForOffers(1));
    const int downloads = Requests("/ts/s10.ts");
    registry.seek(port, 6000);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_SEEK_DONE));
    sink.Refuse(false);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE));
    EXPECT_EQ(VideoMd5(sink.Frames()).size(), 150u);
    EXPECT_EQ(Requests("/ts/s10.ts"), downloads + 1);
    registry.close(port);
}

TEST_F(HlsPlayTest, SeekInsideTheHeldBlockReplaysItWithoutADownload)
{
    sink.Refuse(true);
    const int port = registry.OpenHLS(Url("ts/index.m3u8").c_str(), -1, 0);
    ASSERT_TRUE(sink.WaitForOffers(1));
    const int downloads = Requests("/ts/s10.ts");
    registry.seek(port, 1000);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_SEEK_DONE));
    sink.Refuse(false);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE));
    const std::vector<SeenFrame> frames = sink.Frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].time_ms, 1000u); // from the key frame at the target
    EXPECT_EQ(VideoMd5(frames).size(), 125u);
    EXPECT_EQ(Requests("/ts/s10.ts"), downloads);
    registry.close(port);
}

// A recording played to its end stays for a seek back, as over RTMP: the seek is done (event 4),
// plays from its key frame and ends again.
TEST_F(HlsPlayTest, ASeekAfterTheEndPlaysAgainAndEndsAgain)
{
    const int port = registry.OpenHLS(Url("ts/index.m3u8").c_str(), -1, 0);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE));
    const size_t before = sink.Frames().size();
    EXPECT_EQ(VideoMd5(sink.Frames()).size(), 150u);
    registry.seek(port, 3000);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_SEEK_DONE));
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 2));
    registry.close(port);
    const std::vector<SeenFrame> frames = sink.Frames();
    ASSERT_GT(frames.size(), before);
    EXPECT_LE(frames[before].time_ms, 3000u);
    EXPECT_GT(frames[before].time_ms, 1000u);
    EXPECT_EQ(frames.back().time_ms, frames[before - 1].time_ms);
    EXPECT_EQ(events.Count(port, CORV_EVENT_PLAY_COMPLETE), 2);
}

TEST_F(HlsPlayTest, PauseHoldsTheFeeding)
{
    const int port = registry.OpenHLS(Url("ts/index.m3u8").c_str(), -1, 0);
    ASSERT_TRUE(sink.WaitForFrames(1));
    registry.pause(port, true);
    const size_t held = sink.Frames().size();
    // A second playback whose frames are refused has its first frame offered again each retry
    // period of its feeder: its offers time the look at the paused one on the library's own clock.
    sink.TakeOnly(port);
    const int timer = registry.OpenHLS(Url("ts/index.m3u8").c_str(), -1, 0);
    ASSERT_TRUE(sink.WaitForOffers(kTimingOffers));
    // The feeding stops within one offer: at most the frame in flight is taken.
    EXPECT_LE(sink.Frames().size(), held + 1);
    EXPECT_EQ(events.Count(port, CORV_EVENT_PLAY_COMPLETE), 0);
    registry.close(timer);
    registry.pause(port, false);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE));
    EXPECT_EQ(VideoMd5(sink.Frames()).size(), 150u);
    registry.close(port);
}

// A recording lost after its first block (the three after it missing) still has every picture
// of that block shown: the pictures the decoder holds back (B-frames) are drained as at the end.
TEST_F(HlsPlayTest, ALostRecordingShowsEveryPictureThatCame)
{
    const std::vector<std::string>& reference = HlsRecordings::s_bFramesMd5;
    ASSERT_EQ(reference.size(), 150u);
    const std::string index = ReadFile(s_root + "/bframes/index.m3u8");
    const size_t first = index.find("#EXTINF");
    const size_t link = index.find('\n', first) + 1;
    ASSERT_NE(first, std::string::npos);
    WriteFile(s_root + "/bframes/lost.m3u8", "#EXTM3U\n" + index.substr(first, index.find('\n', link) + 1 - first) +
                                                 "#EXTINF:2.0,\ngone1.ts\n#EXTINF:2.0,\ngone2.ts\n"
                                                 "#EXTINF:2.0,\ngone3.ts\n#EXT-X-ENDLIST\n");
    registry.SetStreamCallBack(nullptr, nullptr);
    PlayerOutput output;
    const int port = registry.OpenHLS(Url("bframes/lost.m3u8").c_str(), -1, 0);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_STREAM_LOST, 1, 60000));
    const bool allShown = output.WaitForPictures(50);
    registry.close(port);
    EXPECT_TRUE(allShown);
    EXPECT_EQ(output.PictureMd5(), std::vector<std::string>(reference.begin(), reference.begin() + 50));
}

TEST_F(HlsPlayTest, MissingAndTruncatedSegmentsSkipTheirBlock)
{
    PlayToEnd("ts/missing.m3u8");
    EXPECT_EQ(VideoMd5(sink.Frames()).size(), 100u);
    FrameSink cut;
    registry.SetStreamCallBack(&FrameSink::OnFrame, &cut);
    PlayToEnd("ts/cut.m3u8");
    EXPECT_GE(VideoMd5(cut.Frames()).size(), 50u);
}

// A playlist that cannot be played is told as a failed open (event 0 with why), never as a
// recording played to its end.
struct NeverPlaysCase
{
    const char* playlist;
    int event;
    const char* why; // part of the event's text
};

void PrintTo(const NeverPlaysCase& c, std::ostream* out)
{
    *out << c.playlist;
}

// A recording of sound alone is played: its sound is handed out, then it ends as played.
TEST_F(HlsPlayTest, ARecordingOfSoundAloneHandsOutItsSoundAndEnds)
{
    const int port = registry.OpenHLS(Url("audio/index.m3u8").c_str(), -1, 0);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE));
    registry.close(port);
    EXPECT_FALSE(sink.Frames().empty());
    EXPECT_EQ(events.Codes(port), std::vector<int>{CORV_EVENT_PLAY_COMPLETE});
}

class HlsNeverPlays : public HlsPlayTest, public ::testing::WithParamInterface<NeverPlaysCase>
{};

TEST_P(HlsNeverPlays, EndsWithoutFramesAndSaysWhy)
{
    const NeverPlaysCase& c = GetParam();
    const int port = registry.OpenHLS(Url(c.playlist).c_str(), -1, 0);
    ASSERT_TRUE(events.WaitFor(port, c.event)) << c.playlist;
    registry.close(port);
    EXPECT_TRUE(sink.Frames().empty());
    EXPECT_EQ(events.Codes(port), std::vector<int>{c.event});
    for (const PullEvents::Event& event : events.Events())
        if (event.code == CORV_EVENT_RTMP_OPEN_FAILED)
            EXPECT_NE(event.text.find(c.why), std::string::npos) << event.text;
}

INSTANTIATE_TEST_SUITE_P(
    Playlists, HlsNeverPlays,
    ::testing::Values(NeverPlaysCase{"drm.m3u8", CORV_EVENT_RTMP_OPEN_FAILED, "DRM"},
                      NeverPlaysCase{"sample-aes.m3u8", CORV_EVENT_RTMP_OPEN_FAILED, "DRM"},
                      NeverPlaysCase{"long-uri.m3u8", CORV_EVENT_RTMP_OPEN_FAILED, "bad playlist"},
                      NeverPlaysCase{"oversized.m3u8", CORV_EVENT_RTMP_OPEN_FAILED, "over 1048576 bytes"},
                      NeverPlaysCase{"absent.m3u8", CORV_EVENT_RTMP_OPEN_FAILED, "404"}),
    [](const ::testing::TestParamInfo<NeverPlaysCase>& info) {
        std::string name = info.param.playlist;
        name = name.substr(0, name.find('.'));
        name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }), name.end());
        return name;
    });

TEST_F(HlsPlayTest, HundredThousandSegmentLinesAreRead)
{
    CHlsClient client;
    ASSERT_EQ(client.Open(Url("many.m3u8")), 0);
    ASSERT_EQ(client.MediaPlaylist()->segments.size(), 100000u);
    EXPECT_EQ(client.MediaPlaylist()->segments.back().url, Url("many.m3u8/../ts/s10.ts"));
}

TEST_F(HlsPlayTest, UnknownCertificateAuthorityPlaysNothing)
{
    const std::string ini = s_root + "/OtherCa.ini";
    std::ofstream(ini) << "CaFile=" << s_root << "/aes/k.key\n";
    const std::string kept = std::getenv("CORVANE_INI");
    setenv("CORVANE_INI", ini.c_str(), 1);
    const int port = registry.OpenHLS(Url("ts/index.m3u8").c_str(), -1, 0);
    EXPECT_TRUE(events.WaitFor(port, CORV_EVENT_RTMP_OPEN_FAILED));
    setenv("CORVANE_INI", kept.c_str(), 1);
    registry.close(port);
    EXPECT_TRUE(sink.Frames().empty());
    EXPECT_EQ(events.Count(port, CORV_EVENT_PLAY_COMPLETE), 0);
}

class HlsFromNginx : public HlsPlayTest, public ::testing::WithParamInterface<const char*>
{};

TEST_P(HlsFromNginx, NginxsOwnHlsPlays)
{
    const std::string playlist = s_root + "/" + GetParam() + "/cam.m3u8";
    // nginx closes the last fragment once the publisher has gone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Links(ReadFile(playlist)).size() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GE(Links(ReadFile(playlist)).size(), 2u) << ReadFile(playlist);
    if (std::string(GetParam()) == "hlskeys")
        EXPECT_NE(ReadFile(playlist).find("METHOD=AES-128"), std::string::npos) << ReadFile(playlist);
    PlayToEnd(std::string(GetParam()) + "/cam.m3u8");
    const std::vector<SeenFrame> frames = sink.Frames();
    ASSERT_GE(VideoMd5(frames).size(), 25u);
    EXPECT_TRUE(frames[0].key);
    EXPECT_EQ(DecodedPictures(frames, false), static_cast<int>(VideoMd5(frames).size()));
}

INSTANTIATE_TEST_SUITE_P(Applications, HlsFromNginx, ::testing::Values("hls", "hlskeys"));

// Blocks of the player's recording are fetched while it holds fewer than 200 frames.
TEST_F(HlsPlayTest, PlayerIsRefilledBelowTwoHundredFrames)
{
    registry.SetStreamCallBack(nullptr, nullptr);
    auto downloads = [&] {
        int count = 0;
        for (int i = 0; i < 10; ++i)
            count += Requests("/long/s" + std::to_string(kFirstSequence + i) + ".ts");
        return count;
    };
    const int before = downloads();
    const int port = registry.OpenHLS(Url("long/index.m3u8").c_str(), -1, 0);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(registry.SetSpeed(port, 6)); // four times the normal rate
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 1, 60000));
    EXPECT_EQ(downloads() - before, 10);
    int refills = 0;
    for (const std::string& line : events.LogLines()) {
        const std::string::size_type at = line.find("hls remain buffer count = [");
        if (at == std::string::npos)
            continue;
        ++refills;
        EXPECT_LT(std::atoi(line.c_str() + at + 27), 200) << line;
    }
    EXPECT_GE(refills, 9);
    registry.close(port);
}

// The cloud's VOD answer names a playlist on nginx; the caller plays it through the exports.
TEST_F(HlsPlayTest, CloudVodUrlPlaysThroughTheExports)
{
    CloudSimProcess sim;
    const std::string urls = "\"vodBaseUrl\":\"" + s_server->HttpsBase() + "/\",";
    ASSERT_TRUE(sim.Start(TestCloudConfig(NumberedDevices(1)).insert(1, urls))) << sim.ErrorText();
    CStreamMdl& shared = *CStreamMdl::GetInstance();
    ASSERT_TRUE(StoreTestLogin(sim, shared));
    int code = 0;
    char url[1024] = {};
    Corv_Stream_CloudVod("dev-1", "ts/index.m3u8", &code, url, sizeof url);
    ASSERT_EQ(code, 200);
    EXPECT_EQ(std::string(url), Url("ts/index.m3u8"));
    PullEvents sharedEvents(shared);
    FrameSink frames;
    Corv_Stream_SetStreamCallBack(&FrameSink::OnFrame, &frames);
    const int port = Corv_Stream_Open_HLS(url, 2000, 0);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(sharedEvents.WaitFor(port, CORV_EVENT_PLAY_COMPLETE));
    EXPECT_EQ(sharedEvents.Codes(port).front(), CORV_EVENT_SEEK_DONE);
    EXPECT_EQ(Corv_Stream_GetDuration(port), 5960.0);
    EXPECT_EQ(VideoMd5(frames.Frames()).size(), 100u); // from the second block
    Corv_Stream_Close(port);
    Corv_Stream_SetStreamCallBack(nullptr, nullptr);
    EXPECT_TRUE(sim.Stop()) << sim.ErrorText();
}

} // namespace
