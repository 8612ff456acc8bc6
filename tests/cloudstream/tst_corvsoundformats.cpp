// The sound of every format, and of streams whose sound changes its format on the way, as the
// caller gets it: clips made by the ffmpeg program, served by nginx (RTMP vod, HLS over HTTP),
// played into the stream callback and into a player, and compared with ffmpeg's own decode,
// sample for sample and to the end. A player's MP4 recording keeps one sound format and holds
// the sound of every piece converted to it, each piece's tone where its pictures are.
#include "CStreamMdl.h"
#include "CloudSimProcess.h"
#include "FfmpegProgram.h"
#include "HttpsFileServer.h"
#include "NginxRtmpServer.h"
#include "PlayerOutput.h"
#include "PullEvents.h"
#include "SoundChangeClips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace SoundChangeClips {

void PrintTo(const Piece& piece, std::ostream* out)
{
    *out << piece.codec << " " << piece.rate << " Hz " << piece.channels << " ch";
}

} // namespace SoundChangeClips

namespace {

using SoundChangeClips::Piece;

const uint8_t kNoKey[16] = {};
constexpr int kStreamCodecPcm = 0;
constexpr int kStreamCodecAlaw = 1;

enum class Transport { Rtmp, HlsTs, HlsFmp4 };

// Stereo to mono and back, to six channels and back, 48 to 44.1 kHz and back, AAC to A-law and
// back: each change between one second and the next.
const std::vector<Piece> kRtmpPieces = {{"aac", 48000, 2}, {"aac", 48000, 1},     {"aac", 48000, 2},
                                        {"aac", 48000, 6}, {"aac", 48000, 2},     {"aac", 44100, 2},
                                        {"aac", 48000, 2}, {"pcm_alaw", 8000, 1}, {"aac", 48000, 2}};
// Two pieces a segment: every other change within a segment, the others between segments; MP3
// between AAC segments, changing within its own.
const std::vector<Piece> kTsPieces = {{"aac", 48000, 2},        {"aac", 48000, 1},        {"aac", 48000, 2},
                                      {"aac", 48000, 6},        {"aac", 48000, 2},        {"aac", 44100, 2},
                                      {"libmp3lame", 48000, 1}, {"libmp3lame", 44100, 2}, {"aac", 48000, 2},
                                      {"aac", 44100, 1}};
// A segment each, each after a discontinuity with its own initialisation section.
const std::vector<Piece> kFmp4Pieces = {{"aac", 48000, 2}, {"aac", 48000, 1}, {"aac", 44100, 2}, {"aac", 48000, 6},
                                        {"aac", 48000, 2}};

// Pieces whose sound lasts as long as their pictures: each encode's delay, stamped ahead of its
// pictures, overlaps the sound of the piece before, by 21 ms at 48 kHz to 128 ms at 8 kHz (the
// stamps step back at every join), with and without a change of format.
const std::vector<Piece> kOverlapPieces = {{"aac", 48000, 2}, {"aac", 48000, 2}, {"aac", 44100, 1},
                                           {"aac", 48000, 2}, {"aac", 8000, 1},  {"aac", 48000, 2}};

// Sound of one format all along, each over RTMP.
const std::vector<Piece> kShapes = {{"aac", 8000, 1},   {"aac", 16000, 1}, {"aac", 22050, 2},
                                    {"aac", 44100, 2},  {"aac", 48000, 6}, {"aac", 48000, 8}};
constexpr int kShapeSeconds = 3;
// Pictures of a piece (a second at 25 a second), and how long the beep of its tone lasts.
constexpr size_t kPiecePictures = 25;
constexpr double kBeep_s = 0.04;
// A recording's sound is in step with its pictures within the slack it allows the sound's time
// stamps (20 ms: stamps rounded to whole ms, and jitter), and 5 ms the beep's measure may take.
constexpr double kSoundInStep_s = 0.025;

std::string ShapeName(const Piece& shape)
{
    return std::to_string(shape.channels) + "ch" + std::to_string(shape.rate);
}

const std::vector<Piece>& PiecesOf(Transport transport)
{
    return transport == Transport::Rtmp ? kRtmpPieces : transport == Transport::HlsTs ? kTsPieces : kFmp4Pieces;
}

// The clips and nginx, made once for every suite of the file.
class Clips : public ::testing::Environment
{
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/corvsoundformats-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_root = pattern;
        s_server = NewHttpsFileServer(s_root);
        ASSERT_TRUE(s_server->Start()) << s_server->ErrorText();
        MakeRtmp();
        MakeTs();
        MakeFmp4();
        MakeOverlaps();
        for (const Piece& shape : kShapes)
            ASSERT_EQ(FfmpegProgram::Make("-y " + SoundChangeClips::PieceSources(shape, 0, kShapeSeconds) + " -f flv " +
                                          FfmpegProgram::Quoted(ShapeFile(shape))),
                      "");
    }
    static std::string ShapeFile(const Piece& shape) { return s_server->VodFolder() + "/" + ShapeName(shape) + ".flv"; }
    void TearDown() override
    {
        delete s_server;
        s_server = nullptr;
        std::system(("rm -rf '" + s_root + "'").c_str());
    }

    static std::string s_root;
    static NginxRtmpServer* s_server;
    // Where ffmpeg finds each piece by itself, by transport.
    static std::vector<std::string> s_rtmpPieces, s_tsPieces, s_fmp4Pieces, s_overlapPieces;

private:
    static void MakeRtmp()
    {
        std::vector<std::string> files;
        for (size_t i = 0; i < kRtmpPieces.size(); ++i) {
            files.push_back(s_root + "/piece" + std::to_string(i) + ".flv");
            ASSERT_EQ(FfmpegProgram::Make("-y " + SoundChangeClips::PieceSources(kRtmpPieces[i], i) + " -f flv " +
                                          FfmpegProgram::Quoted(files.back())),
                      "");
        }
        s_rtmpPieces = files;
        ASSERT_TRUE(SoundChangeClips::JoinFlv(files, 1000, s_server->VodFolder() + "/changes.flv"));
    }
    static void MakeTs()
    {
        std::vector<std::string> files;
        // Each piece a second after the one before, the first too: its sound, which the encoder's
        // delay puts ahead of its pictures, stays off a stamp below 0, which the muxer would move.
        for (size_t i = 0; i < kTsPieces.size(); ++i) {
            files.push_back(s_root + "/piece" + std::to_string(i) + ".ts");
            ASSERT_EQ(FfmpegProgram::Make("-y " + SoundChangeClips::PieceSources(kTsPieces[i], i) +
                                          " -output_ts_offset " + std::to_string(i + 1) + " -f mpegts " +
                                          FfmpegProgram::Quoted(files.back())),
                      "");
        }
        s_tsPieces = files;
        std::string playlist = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-PLAYLIST-TYPE:VOD\n";
        for (size_t i = 0; i + 1 < files.size(); i += 2) {
            const std::string segment = "changes" + std::to_string(i / 2) + ".ts";
            ASSERT_TRUE(SoundChangeClips::JoinTransportStreams({files[i], files[i + 1]}, s_root + "/" + segment));
            playlist += "#EXTINF:2.000000,\n" + segment + "\n";
        }
        playlist += "#EXT-X-ENDLIST\n";
        std::ofstream(s_root + "/changes-ts.m3u8") << playlist;
    }
    // The overlapping pieces as one FLV recording and as an HLS TS playlist of a segment each.
    static void MakeOverlaps()
    {
        std::vector<std::string> flv;
        std::vector<std::string> ts;
        std::string playlist = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-PLAYLIST-TYPE:VOD\n";
        for (size_t i = 0; i < kOverlapPieces.size(); ++i) {
            const std::string sources = "-y " + SoundChangeClips::PieceSources(kOverlapPieces[i], i, 1, 0);
            flv.push_back(s_root + "/overlap" + std::to_string(i) + ".flv");
            ts.push_back(s_root + "/overlap" + std::to_string(i) + ".ts");
            ASSERT_EQ(FfmpegProgram::Make(sources + " -f flv " + FfmpegProgram::Quoted(flv.back())), "");
            ASSERT_EQ(FfmpegProgram::Make(sources + " -output_ts_offset " + std::to_string(i + 1) + " -f mpegts " +
                                          FfmpegProgram::Quoted(ts.back())),
                      "");
            playlist += "#EXTINF:1.000000,\noverlap" + std::to_string(i) + ".ts\n";
        }
        playlist += "#EXT-X-ENDLIST\n";
        ASSERT_TRUE(SoundChangeClips::JoinFlv(flv, 1000, s_server->VodFolder() + "/overlaps.flv"));
        std::ofstream(s_root + "/overlaps-ts.m3u8") << playlist;
        s_overlapPieces = flv;
    }
    static void MakeFmp4()
    {
        std::vector<std::string> files;
        std::string playlist = "#EXTM3U\n#EXT-X-VERSION:7\n#EXT-X-TARGETDURATION:1\n#EXT-X-PLAYLIST-TYPE:VOD\n";
        for (size_t i = 0; i < kFmp4Pieces.size(); ++i) {
            const std::string name = "fmp4piece" + std::to_string(i);
            files.push_back(s_root + "/" + name + ".m3u8");
            ASSERT_EQ(FfmpegProgram::Make("-y " + SoundChangeClips::PieceSources(kFmp4Pieces[i], i) +
                                          " -f hls -hls_time 1 -hls_playlist_type vod -hls_segment_type fmp4"
                                          " -hls_fmp4_init_filename " + name + "-init.mp4 -hls_segment_filename " +
                                          FfmpegProgram::Quoted(s_root + "/" + name + "-%d.m4s") + " " +
                                          FfmpegProgram::Quoted(files.back())),
                      "");
            // The piece's own segment lines, behind a discontinuity and its section.
            if (i > 0)
                playlist += "#EXT-X-DISCONTINUITY\n";
            playlist += "#EXT-X-MAP:URI=\"" + name + "-init.mp4\"\n";
            std::ifstream own(files.back());
            std::string line;
            bool segments = false;
            while (std::getline(own, line)) {
                segments = segments || line.rfind("#EXTINF:", 0) == 0;
                if (segments && line.rfind("#EXT-X-ENDLIST", 0) != 0)
                    playlist += line + "\n";
            }
        }
        s_fmp4Pieces = files;
        playlist += "#EXT-X-ENDLIST\n";
        std::ofstream(s_root + "/changes-fmp4.m3u8") << playlist;
    }
};

std::string Clips::s_root;
NginxRtmpServer* Clips::s_server = nullptr;
std::vector<std::string> Clips::s_rtmpPieces, Clips::s_tsPieces, Clips::s_fmp4Pieces, Clips::s_overlapPieces;
const ::testing::Environment* const g_clips = ::testing::AddGlobalTestEnvironment(new Clips);

// ffmpeg's decode of a file's sound as 16-bit PCM in its own format, or its A-law bytes as
// they are.
std::string ReferenceSound(const std::string& path, bool alawBytes = false)
{
    return FfmpegProgram::Run("ffmpeg -v error -i " + FfmpegProgram::Quoted(path) + " -map 0:a " +
                              (alawBytes ? "-c:a copy -f alaw -" : "-f s16le -"));
}

// The sound a caller was given, in runs of one format.
struct Run
{
    int codec = kStreamCodecPcm;
    int rate = 0;
    int channels = 0;
    std::string bytes;
};

void Append(std::vector<Run>& runs, int codec, int rate, int channels, const void* data, size_t size)
{
    if (runs.empty() || runs.back().codec != codec || runs.back().rate != rate || runs.back().channels != channels)
        runs.push_back(Run{codec, rate, channels, {}});
    runs.back().bytes.append(static_cast<const char*>(data), size);
}

// The stream callback's sound.
class SoundSink
{
public:
    static bool OnFrame(int, const Corv_Stream_FrameInfo* frame, void* user)
    {
        auto* self = static_cast<SoundSink*>(user);
        if (frame->isAudio) {
            std::lock_guard<std::mutex> guard(self->m_lock);
            Append(self->m_runs, frame->codec, frame->samplesPerSec, frame->channels, frame->data,
                   static_cast<size_t>(frame->len));
        }
        return true;
    }
    std::vector<Run> Runs() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_runs;
    }

private:
    mutable std::mutex m_lock;
    std::vector<Run> m_runs;
};

// The player's sound.
std::vector<Run> RunsOf(const PlayerOutput& output)
{
    const std::string pcm = output.SoundPcm();
    std::vector<Run> runs;
    for (const PlayerOutput::Sound& sound : output.Sounds())
        Append(runs, kStreamCodecPcm, sound.rate, sound.channels, pcm.data() + sound.pcmOffset, sound.bytes);
    return runs;
}

std::string FormatName(int codec, int rate, int channels)
{
    return std::string(codec == kStreamCodecAlaw ? "A-law" : "PCM") + " " + std::to_string(rate) + " Hz " +
           std::to_string(channels) + " ch";
}

// Where got and want (16-bit samples, or bytes for A-law) part from the sample skip on; "" when
// they do not.
std::string Difference(const std::string& got, const std::string& want, size_t skip_bytes, bool alaw)
{
    if (got.size() != want.size())
        return "holds " + std::to_string(got.size()) + " bytes, ffmpeg decodes " + std::to_string(want.size());
    const size_t step = alaw ? 1 : 2;
    for (size_t at = skip_bytes; at + step <= got.size(); at += step) {
        const int a = alaw ? static_cast<uint8_t>(got[at]) : int16_t(uint16_t(uint8_t(got[at])) | uint16_t(uint8_t(got[at + 1])) << 8);
        const int b = alaw ? static_cast<uint8_t>(want[at]) : int16_t(uint16_t(uint8_t(want[at])) | uint16_t(uint8_t(want[at + 1])) << 8);
        if (std::abs(a - b) > (alaw ? 0 : 1))
            return "differs from byte " + std::to_string(at) + " of " + std::to_string(got.size());
    }
    return "";
}

// The samples of one frame of the piece's codec (per channel), which the decoder may give
// otherwise after a change than ffmpeg's decode of the piece alone.
size_t FirstFrameSamples(const Piece& piece)
{
    const std::string codec = piece.codec;
    return codec == "aac" ? 1024 : codec == "libmp3lame" ? 1152 : 0;
}

// Each piece's sound is one run of its own format, whole and equal to ffmpeg's decode of the
// piece; the first piece's may start later (the sound before the first picture is not played).
void ExpectPiecesWhole(const std::vector<Run>& runs, const std::vector<Piece>& pieces,
                       const std::vector<std::string>& pieceFiles, bool alawAsIs)
{
    std::ostringstream formats;
    for (const Run& run : runs)
        formats << " [" << FormatName(run.codec, run.rate, run.channels) << ", " << run.bytes.size() << " bytes]";
    ASSERT_EQ(runs.size(), pieces.size()) << "runs of sound:" << formats.str();
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        const bool alaw = alawAsIs && std::string(piece.codec) == "pcm_alaw";
        const Run& run = runs[i];
        EXPECT_EQ(FormatName(run.codec, run.rate, run.channels),
                  FormatName(alaw ? kStreamCodecAlaw : kStreamCodecPcm, piece.rate, piece.channels))
            << "piece " << i;
        std::string want = ReferenceSound(pieceFiles[i], alaw);
        ASSERT_FALSE(want.empty()) << pieceFiles[i];
        size_t skip = FirstFrameSamples(piece) * static_cast<size_t>(piece.channels) * (alaw ? 1 : 2);
        if (i == 0 && run.bytes.size() < want.size()) {
            want.erase(0, want.size() - run.bytes.size());
            skip = 0;
        }
        EXPECT_EQ(Difference(run.bytes, want, skip, alaw), "") << "piece " << i << " (" << piece.codec << ")";
    }
}

std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// Where the beep at the start of a piece's tone (three times its pitch, a 25th of a second) ends
// in one channel's samples, searched from-to, in samples: where its level last holds a quarter of
// its peak, measured over 2 ms steps. Its end, as where streams were joined its start may be
// covered by the sound before it.
size_t BeepEnd(const std::vector<int16_t>& samples, int channels, size_t from, size_t to, int rate, int tone)
{
    const size_t step = static_cast<size_t>(rate) / 500;
    std::vector<double> levels;
    for (size_t at = from; at + step <= to; at += step / 4)
        levels.push_back(SoundChangeClips::ToneEnergy(samples, channels, at, at + step, rate, 3 * tone));
    const double peak = *std::max_element(levels.begin(), levels.end());
    const size_t last = static_cast<size_t>(
        levels.rend() - std::find_if(levels.rbegin(), levels.rend(), [&](double level) { return level >= peak / 4; }) - 1);
    return from + last * (step / 4) + step / 2;
}

// The recording holds one sound track that lasts as long as its pictures, and each piece's tone
// where its pictures are, well above every other piece's. Each piece's sound is in step with its
// pictures: its beep starts with its first picture (ends a beep later), as ffprobe reads their
// times, within the slack a recording allows its sound's time stamps (every join of encodes,
// each with its encoder's delay stamped before its pictures, shifted the sound on).
void ExpectRecordingHoldsEveryPiece(const std::string& mp4, const std::vector<Piece>& pieces)
{
    const std::vector<std::string> codecs = FfmpegProgram::Codecs(mp4);
    ASSERT_EQ(codecs.size(), 2u) << mp4;
    EXPECT_EQ(codecs[1], "aac");
    EXPECT_EQ(FfmpegProgram::DecodeMessages(mp4), "");
    const double video_s = FfmpegProgram::StreamDuration_s(mp4, "v:0");
    EXPECT_NEAR(FfmpegProgram::StreamDuration_s(mp4, "a:0"), video_s, 0.1);
    EXPECT_NEAR(video_s, static_cast<double>(pieces.size()), 0.2);
    const std::vector<std::string> format = Split(FfmpegProgram::Run(
        "ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate,channels -of default=nw=1:nk=1 " +
        FfmpegProgram::Quoted(mp4)));
    ASSERT_EQ(format.size(), 2u);
    const int rate = std::atoi(format[0].c_str());
    const int channels = std::atoi(format[1].c_str());
    EXPECT_EQ(rate, pieces[0].rate);
    EXPECT_EQ(channels, pieces[0].channels);
    const std::string pcm = ReferenceSound(mp4);
    std::vector<int16_t> samples(pcm.size() / 2);
    std::memcpy(samples.data(), pcm.data(), samples.size() * 2);
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    for (size_t i = 0; i < pieces.size(); ++i) {
        // The middle of the piece's second, clear of the AAC encoder's delay and the join.
        const size_t from = static_cast<size_t>((i + 0.2) * rate);
        const size_t to = std::min(frames, static_cast<size_t>((i + 0.8) * rate));
        ASSERT_LT(from, to) << "the recording's sound ends before piece " << i;
        const double own = SoundChangeClips::ToneEnergy(samples, channels, from, to, rate, SoundChangeClips::ToneOf(i));
        for (size_t other = 0; other < pieces.size(); ++other)
            if (other != i)
                EXPECT_GT(own, 10 * SoundChangeClips::ToneEnergy(samples, channels, from, to, rate, SoundChangeClips::ToneOf(other)))
                    << "piece " << i << " sounds like piece " << other;
        EXPECT_GT(own, 1e9) << "piece " << i << " is silent";
    }
    const std::vector<double> pictures = FfmpegProgram::PictureTimes_s(mp4);
    const double soundStart_s = FfmpegProgram::StreamStart_s(mp4, "a:0");
    for (size_t i = 0; i < pieces.size() && (i + 1) * kPiecePictures <= pictures.size(); ++i) {
        const double picture_s = pictures[i * kPiecePictures];
        const double from_s = std::max(0.0, picture_s - 0.25 - soundStart_s);
        const size_t from = static_cast<size_t>(from_s * rate);
        const size_t to = std::min(frames, static_cast<size_t>((picture_s + 0.25 - soundStart_s) * rate));
        ASSERT_LT(from, to) << "the recording's sound ends before piece " << i;
        const double beepEnd_s =
            soundStart_s + static_cast<double>(BeepEnd(samples, channels, from, to, rate, SoundChangeClips::ToneOf(i))) / rate;
        EXPECT_NEAR(beepEnd_s - kBeep_s, picture_s, kSoundInStep_s)
            << "piece " << i << ": its beep is " << beepEnd_s - kBeep_s - picture_s << " s from its first picture";
    }
}

class SoundFormatsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(Clips::s_server, nullptr); }

    int Open(Transport transport)
    {
        if (transport == Transport::Rtmp)
            return registry.open(Clips::s_server->Url("vod", "changes.flv").c_str(), false, kNoKey, kNoKey, 0, 0);
        const std::string playlist = transport == Transport::HlsTs ? "/changes-ts.m3u8" : "/changes-fmp4.m3u8";
        return registry.OpenHLS((Clips::s_server->HttpBase() + playlist).c_str(), -1, 0);
    }
    static const std::vector<std::string>& PieceFiles(Transport transport)
    {
        return transport == Transport::Rtmp    ? Clips::s_rtmpPieces
               : transport == Transport::HlsTs ? Clips::s_tsPieces
                                               : Clips::s_fmp4Pieces;
    }

    // Records the play of port to its end, once the last piece's sound (as ffmpeg decodes
    // lastPiece) was handed out whole after every picture was shown.
    void RecordToTheEnd(int port, const std::vector<Piece>& pieces, const std::string& lastPiece, PlayerOutput& output,
                        const std::string& mp4)
    {
        ASSERT_TRUE(registry.StartConvMp4(port, mp4.c_str()));
        EXPECT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE));
        const std::string last = ReferenceSound(lastPiece);
        EXPECT_TRUE(output.WaitForSound([&](const std::vector<PlayerOutput::Sound>& sounds) {
            size_t bytes = 0;
            for (auto sound = sounds.rbegin(); sound != sounds.rend() && sound->rate == pieces.back().rate &&
                                               sound->channels == pieces.back().channels;
                 ++sound)
                bytes += sound->bytes;
            return bytes >= last.size();
        }));
        EXPECT_TRUE(registry.StopConvMp4(port));
        registry.close(port);
    }

    CStreamMdl registry;
    PullEvents events{registry};
};

struct ChangeCase
{
    const char* name;
    Transport transport;
};

void PrintTo(const ChangeCase& c, std::ostream* out)
{
    *out << c.name;
}

class SoundChanges : public SoundFormatsTest, public ::testing::WithParamInterface<ChangeCase>
{};

// The stream callback gets each piece's sound in its own format, whole; A-law as it came.
TEST_P(SoundChanges, TheStreamCallbackGetsEveryPieceWholeInItsOwnFormat)
{
    const ChangeCase& c = GetParam();
    SoundSink sink;
    registry.SetStreamCallBack(&SoundSink::OnFrame, &sink);
    const int port = Open(c.transport);
    ASSERT_GT(port, 0);
    EXPECT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE));
    registry.close(port);
    registry.SetStreamCallBack(nullptr, nullptr);
    ExpectPiecesWhole(sink.Runs(), PiecesOf(c.transport), PieceFiles(c.transport), true);
}

// The player hands out each piece's sound in its own format, whole, while an MP4 recording
// holds it all in the first piece's format.
TEST_P(SoundChanges, ThePlayerPlaysEveryPieceWholeAndTheRecordingHoldsItInOneFormat)
{
    const ChangeCase& c = GetParam();
    const std::vector<Piece>& pieces = PiecesOf(c.transport);
    PlayerOutput output;
    output.TakeSoundAtOnce();
    output.KeepSoundPcm();
    const int port = Open(c.transport);
    ASSERT_GT(port, 0);
    const std::string mp4 = Clips::s_root + "/" + c.name + ".mp4";
    RecordToTheEnd(port, pieces, PieceFiles(c.transport).back(), output, mp4);
    ExpectPiecesWhole(RunsOf(output), pieces, PieceFiles(c.transport), false);
    ExpectRecordingHoldsEveryPiece(mp4, pieces);
}

class OverlappingEncodes : public SoundFormatsTest, public ::testing::WithParamInterface<ChangeCase>
{};

// Where each encode's delay overlaps the sound before it (its stamps step back), the recording
// keeps each piece's sound in step with its pictures: taken for a jump of the stamps, every join
// shifted the sound on by the overlap.
TEST_P(OverlappingEncodes, TheRecordingKeepsEachPiecesSoundInStepWithItsPictures)
{
    const ChangeCase& c = GetParam();
    PlayerOutput output;
    output.TakeSoundAtOnce();
    const int port = c.transport == Transport::Rtmp
                         ? registry.open(Clips::s_server->Url("vod", "overlaps.flv").c_str(), false, kNoKey, kNoKey, 0, 0)
                         : registry.OpenHLS((Clips::s_server->HttpBase() + "/overlaps-ts.m3u8").c_str(), -1, 0);
    ASSERT_GT(port, 0);
    const std::string mp4 = Clips::s_root + "/overlaps-" + c.name + ".mp4";
    RecordToTheEnd(port, kOverlapPieces, Clips::s_overlapPieces.back(), output, mp4);
    ExpectRecordingHoldsEveryPiece(mp4, kOverlapPieces);
}

class WholeSound : public SoundFormatsTest, public ::testing::WithParamInterface<Piece>
{};

// Every frame's sound comes whole, to the end of the recording, as ffmpeg decodes it: into the
// stream callback, and from a player.
TEST_P(WholeSound, OverRtmpEqualsFfmpegsDecodeToTheEnd)
{
    const Piece& shape = GetParam();
    const std::string file = Clips::ShapeFile(shape);
    const std::string url = Clips::s_server->Url("vod", ShapeName(shape) + ".flv");
    SoundSink sink;
    registry.SetStreamCallBack(&SoundSink::OnFrame, &sink);
    int port = registry.open(url.c_str(), false, kNoKey, kNoKey, 0, 0);
    ASSERT_GT(port, 0);
    EXPECT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE));
    registry.close(port);
    registry.SetStreamCallBack(nullptr, nullptr);
    ExpectPiecesWhole(sink.Runs(), {shape}, {file}, true);

    PlayerOutput output;
    output.TakeSoundAtOnce();
    output.KeepSoundPcm();
    port = registry.open(url.c_str(), false, kNoKey, kNoKey, 0, 0);
    ASSERT_GT(port, 0);
    EXPECT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE));
    // To the end: as long as ffmpeg decodes it, less what came before the first picture.
    const double decoded_ms = 1000.0 * static_cast<double>(ReferenceSound(file).size()) / (2 * shape.channels * shape.rate);
    EXPECT_TRUE(output.WaitForSound([&](const std::vector<PlayerOutput::Sound>& sounds) {
        return !sounds.empty() && sounds.back().time_ms + sounds.back().length_ms >= decoded_ms - 30;
    }));
    registry.close(port);
    ExpectPiecesWhole(RunsOf(output), {shape}, {file}, false);
}

INSTANTIATE_TEST_SUITE_P(Shapes, WholeSound, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Piece>& info) { return ShapeName(info.param); });

INSTANTIATE_TEST_SUITE_P(Transports, OverlappingEncodes,
                         ::testing::Values(ChangeCase{"rtmp", Transport::Rtmp}, ChangeCase{"hlsTs", Transport::HlsTs}),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Transports, SoundChanges,
                         ::testing::Values(ChangeCase{"rtmp", Transport::Rtmp}, ChangeCase{"hlsTs", Transport::HlsTs},
                                           ChangeCase{"hlsFmp4", Transport::HlsFmp4}),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

} // namespace
