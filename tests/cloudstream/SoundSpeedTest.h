#pragma once

// The sound against the pictures across a change of speed, with the sound taken at a sound
// card's pace. Two seconds at twice, half or four times the speed, then back at normal speed:
// from a second after the return, second by second for ten seconds, the sound is heard as far
// ahead of the pictures as before the change, the sound handed out runs on without a gap and is
// ffmpeg's own decode of the clip, and the pictures keep the pace of their stamps, whether or not
// the caller keeps setting normal speed again. The clips are made by the ffmpeg program, with
// and without B-frames and key pictures at irregular times, and served by nginx (RTMP vod, and
// HLS over HTTP). The suites of each transport instantiate SpeedAndBack with their cases.
#include "CStreamMdl.h"
#include "CloudSimProcess.h"
#include "FfmpegProgram.h"
#include "NginxRtmpServer.h"
#include "PlayerOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace soundspeed {

const uint8_t kNoKey[16] = {};
constexpr int kClipSeconds = 25;
constexpr int kSpeedNormal = 4;
// The change is made once the pictures are this far into the clip; the other speed lasts this
// long (on the stream's clock, at normal speed); the judging this long after the return.
constexpr int kChangeAt_ms = 2500;
constexpr int kOtherSpeedFor_ms = 2000;
constexpr int kJudgedSeconds = 10;
// From this long after the return the sound is back in step.
constexpr double kSettle_s = 1.0;
// The lead heard may differ from the one before the change by this much.
constexpr double kLeadTolerance_ms = 40;
// A caller setting normal speed at normal speed, this often.
constexpr auto kRepeatPeriod = std::chrono::milliseconds(200);

struct Clip
{
    const char* name;
    bool bFrames;
    int rate;
    int channels;
};

// A tone whose pitch rises all along, so that no stretch of it matches another.
inline std::string ClipSources(const Clip& clip)
{
    const std::string video =
        clip.bFrames ? " -c:v libx264 -preset veryfast -x264-params bframes=3:b-pyramid=normal:keyint=300:scenecut=0"
                       " -force_key_frames 0,0.9,2.3,2.7,4.6,7.1,7.5,9.8,12.2,13.0,15.7,18.1,19.0,21.4,23.3"
                     : " -c:v libx264 -preset ultrafast -g 25";
    return "-f lavfi -i testsrc2=size=160x120:rate=25:duration=" + std::to_string(kClipSeconds) +
           " -f lavfi -i " +
           FfmpegProgram::Quoted("aevalsrc=0.5*sin(2*PI*(300+20*t)*t):s=" + std::to_string(clip.rate) +
                                 ":d=" + std::to_string(kClipSeconds)) +
           video + " -pix_fmt yuv420p -c:a aac -ac " + std::to_string(clip.channels);
}

const Clip kPlain{"plain", false, 8000, 1};
// 48 kHz stereo fills the player's sound buffers with two seconds of it.
const Clip kReordered{"bframes", true, 48000, 2};

class SoundSpeedTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/corvsoundspeed-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_root = pattern;
        const std::string& pki = CloudSimProcess::PkiFolder();
        s_server = new NginxRtmpServer;
        s_server->ServeFiles(s_root, pki + "/server.pem", pki + "/server.key");
        ASSERT_TRUE(s_server->Start()) << s_server->ErrorText();
        for (const Clip& clip : {kPlain, kReordered}) {
            const std::string name = clip.name;
            const std::string flv = s_server->VodFolder() + "/" + name + ".flv";
            const std::string playlist = s_root + "/" + name + ".m3u8";
            ASSERT_EQ(FfmpegProgram::Make("-y " + ClipSources(clip) + " -f flv " + FfmpegProgram::Quoted(flv)), "");
            ASSERT_EQ(FfmpegProgram::Make("-y " + ClipSources(clip) +
                                          " -f hls -hls_time 2 -hls_playlist_type vod -hls_segment_filename " +
                                          s_root + "/" + name + "%d.ts " + FfmpegProgram::Quoted(playlist)),
                      "");
        }
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
        std::system(("rm -rf '" + s_root + "'").c_str());
    }

    inline static std::string s_root;
    inline static NginxRtmpServer* s_server = nullptr;
    CStreamMdl registry;
    PlayerOutput output;
};

// The sound heard at wall time at_s (seconds of the output's clock), on the stream's clock; NaN
// while the card plays nothing.
inline double SoundHeardAt(const std::vector<PlayerOutput::Sound>& sounds, double at_s)
{
    auto after = std::upper_bound(sounds.begin(), sounds.end(), at_s,
                                  [](double t, const PlayerOutput::Sound& s) { return t < s.heard_s; });
    if (after == sounds.begin())
        return NAN;
    const PlayerOutput::Sound& sound = *(after - 1);
    const double into_ms = (at_s - sound.heard_s) * 1000;
    return into_ms < sound.length_ms ? sound.time_ms + into_ms : NAN;
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return NAN;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// How far the sound heard runs ahead of the picture shown (ms), the median over the pictures
// shown from from_s to to_s.
inline double LeadHeard(const std::vector<PlayerOutput::Picture>& pictures, const std::vector<PlayerOutput::Sound>& sounds,
                 double from_s, double to_s)
{
    std::vector<double> leads;
    for (const PlayerOutput::Picture& picture : pictures) {
        if (picture.shown_s < from_s || picture.shown_s >= to_s)
            continue;
        const double heard_ms = SoundHeardAt(sounds, picture.shown_s);
        if (!std::isnan(heard_ms))
            leads.push_back(heard_ms - picture.time);
    }
    return Median(leads);
}

// Where the pictures shown from from_s to to_s stand against the wall clock (ms): their time
// less when they were shown. Pictures that keep their pace keep it.
inline double PictureOffset(const std::vector<PlayerOutput::Picture>& pictures, double from_s, double to_s)
{
    std::vector<double> offsets;
    for (const PlayerOutput::Picture& picture : pictures)
        if (picture.shown_s >= from_s && picture.shown_s < to_s)
            offsets.push_back(picture.time - picture.shown_s * 1000);
    return Median(offsets);
}

// ffmpeg's own decode of the clip's sound, 16-bit samples.
inline std::vector<int16_t> ReferenceSound(const std::string& path)
{
    const std::string pcm =
        FfmpegProgram::Run("ffmpeg -v error -i " + FfmpegProgram::Quoted(path) + " -map 0:a -f s16le -");
    std::vector<int16_t> samples(pcm.size() / 2);
    std::memcpy(samples.data(), pcm.data(), samples.size() * 2);
    return samples;
}

inline bool SameSamples(const int16_t* got, const int16_t* want, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (std::abs(got[i] - want[i]) > 1)
            return false;
    return true;
}

// Where in the reference (interleaved channels) the samples begin: searched for within half a
// second of the sample near, where their time puts them; -1 when nowhere.
inline long FindInReference(const std::vector<int16_t>& reference, const int16_t* samples, size_t count, long near,
                     int rate, int channels)
{
    for (long distance = 0; distance <= rate / 2; ++distance)
        for (const long sample : {near - distance, near + distance}) {
            const long at = sample * channels;
            if (at >= 0 && static_cast<size_t>(at) + count <= reference.size() &&
                SameSamples(samples, reference.data() + at, count))
                return at;
        }
    return -1;
}

struct SpeedCase
{
    const char* name;
    bool hls;
    const Clip* clip;
    int speed;
    bool repeatNormal; // the caller sets normal speed again every 200 ms after the return
};

inline void PrintTo(const SpeedCase& c, std::ostream* out)
{
    *out << c.name;
}

class SpeedAndBack : public SoundSpeedTest, public ::testing::WithParamInterface<SpeedCase>
{};

// How much of the stream's clock passes at the speed while a second passes at normal speed.
inline int MediaPerSecond_ms(int speed)
{
    return speed >= kSpeedNormal ? 1000 << (speed - kSpeedNormal) : 1000 >> (kSpeedNormal - speed);
}

TEST_P(SpeedAndBack, BackAtNormalSpeedTheSoundKeepsItsLeadAndRunsOnWhole)
{
    const SpeedCase& c = GetParam();
    const std::string name = c.clip->name;
    const std::string source = c.hls ? s_root + "/" + name + ".m3u8" : s_server->VodFolder() + "/" + name + ".flv";
    const std::vector<int16_t> reference = ReferenceSound(source);
    ASSERT_GT(reference.size(), static_cast<size_t>(c.clip->rate * (kClipSeconds - 1)));
    output.KeepSoundPcm();
    // A card that holds a third of a second, as the 8 kHz clip's holds half a second.
    output.SetCardBuffer(std::max<long>(PlayerOutput::kCardBuffer_bytes, c.clip->rate * c.clip->channels * 2 / 3));
    const int port = c.hls ? registry.OpenHLS((s_server->HttpBase() + "/" + name + ".m3u8").c_str(), -1, 0)
                           : registry.open(s_server->Url("vod", name + ".flv").c_str(), false, kNoKey, kNoKey, 0, 0);
    ASSERT_GT(port, 0);
    const int end_ms = kClipSeconds * 1000;
    ASSERT_TRUE(output.WaitForPictureBetween(kChangeAt_ms, end_ms));
    ASSERT_TRUE(registry.SetSpeed(port, c.speed));
    const double changed_s = output.Now_s();
    const int changed_ms = output.Pictures().back().time;
    ASSERT_TRUE(output.WaitForPictureBetween(changed_ms + MediaPerSecond_ms(c.speed) * kOtherSpeedFor_ms / 1000,
                                             end_ms));
    ASSERT_TRUE(registry.SetSpeed(port, kSpeedNormal));
    const double back_s = output.Now_s();
    const double judgedEnd_s = back_s + kSettle_s + kJudgedSeconds;
    while (output.Now_s() < judgedEnd_s + 0.2 && output.Pictures().back().time < end_ms - 500) {
        if (c.repeatNormal)
            ASSERT_TRUE(registry.SetSpeed(port, kSpeedNormal));
        std::this_thread::sleep_for(kRepeatPeriod);
    }
    registry.close(port);
    ASSERT_GE(output.Now_s(), judgedEnd_s) << "the clip ended before the judging did";

    const std::vector<PlayerOutput::Picture> pictures = output.Pictures();
    const std::vector<PlayerOutput::Sound> sounds = output.Sounds();
    const double before_ms = LeadHeard(pictures, sounds, changed_s - 1.2, changed_s - 0.1);
    ASSERT_FALSE(std::isnan(before_ms)) << "no sound heard before the change";
    const double pace_ms = PictureOffset(pictures, back_s + kSettle_s, back_s + kSettle_s + 1);
    std::ostringstream leads;
    for (int second = 0; second < kJudgedSeconds; ++second) {
        const double from_s = back_s + kSettle_s + second;
        const double lead_ms = LeadHeard(pictures, sounds, from_s, from_s + 1);
        leads << " " << std::lround(lead_ms);
        EXPECT_NEAR(lead_ms, before_ms, kLeadTolerance_ms)
            << "the sound was heard " << before_ms << " ms ahead of the pictures before the change, " << lead_ms
            << " ms in the second " << second + 1 << " s after the return";
        EXPECT_NEAR(PictureOffset(pictures, from_s, from_s + 1), pace_ms, kLeadTolerance_ms)
            << "the pictures left the pace of their stamps in the second " << second + 1 << " s after the return";
    }
    std::printf("lead before %ld ms, after:%s\n", std::lround(before_ms), leads.str().c_str());

    // From the settling on, every buffer is heard right after the one before, and together they
    // are ffmpeg's decode of the clip from where the first one lies.
    const auto first = std::find_if(sounds.begin(), sounds.end(), [&](const PlayerOutput::Sound& s) {
        return s.heard_s >= back_s + kSettle_s;
    });
    ASSERT_NE(first, sounds.end());
    for (auto sound = first + 1; sound != sounds.end(); ++sound) {
        const double gap_ms = (sound->heard_s - (sound - 1)->heard_s) * 1000 - (sound - 1)->length_ms;
        ASSERT_LT(std::abs(gap_ms), 2) << "at normal speed the card went " << gap_ms << " ms without sound before "
                                       << "the sound of " << sound->time_ms << " ms";
    }
    const std::string pcm = output.SoundPcm();
    const size_t count = (pcm.size() - first->pcmOffset) / 2;
    std::vector<int16_t> played(count);
    std::memcpy(played.data(), pcm.data() + first->pcmOffset, count * 2);
    const int channels = c.clip->channels;
    const size_t probe = std::min<size_t>(count, 256 * static_cast<size_t>(channels));
    const long at = FindInReference(reference, played.data(), probe,
                                    static_cast<long>(first->time_ms) * c.clip->rate / 1000, c.clip->rate, channels);
    ASSERT_GE(at, 0) << "the sound of " << first->time_ms << " ms is none of the clip's";
    ASSERT_LE(static_cast<size_t>(at) + count, reference.size());
    size_t differing = 0;
    size_t firstDiffering = 0;
    for (size_t i = 0; i < count; ++i)
        if (std::abs(played[i] - reference[static_cast<size_t>(at) + i]) > 1 && differing++ == 0)
            firstDiffering = i;
    EXPECT_EQ(differing, 0u) << "of " << count << " samples from " << first->time_ms << " ms, the first at "
                             << firstDiffering / channels * 1000 / c.clip->rate << " ms into them";
}

} // namespace soundspeed
