// Healthy recordings that look like faults to a careless rule (pictures that pause inside and at
// the end of segments or for 12 s, one picture a second or every 5 s, pictures at uneven gaps,
// with sound and without, sound without pictures, periodic intra refresh, H.265 with open GOPs)
// played end to end into players over HLS in transport streams and fragmented MP4, served with a
// Content-Length and without one (the body ending with the connection), and over RTMP from
// nginx's vod and live applications: every picture is shown as ffmpeg decodes it, each at its own
// time, every sound sample is handed out, none of them is told as cut, skipped or lost, and a
// recording is told complete once it has played to its end. The shapes of one transport play at
// once.
#include "CStreamMdl.h"
#include "CloudSimProcess.h"
#include "CorvanePlaysdk.h"
#include "FaultyHttpServer.h"
#include "FfmpegProgram.h"
#include "FlvPublisher.h"
#include "HealthyShapes.h"
#include "HttpsFileServer.h"
#include "NginxRtmpServer.h"
#include "PullEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using HealthyShapes::LivePublisher;
using HealthyShapes::Shape;

const uint8_t kNoKey[16] = {};
// Longer than a shape takes to play on a loaded machine, its start waited for too.
constexpr int kPlayWait_ms = 90000;
// How far a picture may be shown from its time, against the others: what a machine playing many
// streams at once takes to get to it, more in the first seconds of play while the players'
// decoders start on a machine busy with them all; and up to when the next picture is due: a
// decoder working on two frames at once gives a picture out with the frame after it.
constexpr int64_t kPictureOffTime_ms = 600;
constexpr int64_t kStartUp_ms = 3000;
constexpr int64_t kStartUpOffTime_ms = 1200;
// Sound without pictures is handed out at its own pace: no earlier than it is due, less what a
// sound card holds ahead, and no later.
constexpr int64_t kSoundOffTime_ms = 1000;
// A recording told complete this long or more before it has played to its end is told early.
constexpr int64_t kEarlyEnd_ms = 1000;

using Clock = std::chrono::steady_clock;

int64_t Ms(Clock::time_point at)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

enum class Transport { HlsTs, HlsFmp4, HlsTsWithoutLength, HlsFmp4WithoutLength, RtmpVod, RtmpLive };

struct Reference
{
    std::vector<std::string> md5;  // the pictures as ffmpeg decodes them
    std::vector<int64_t> times_ms; // and when each is shown
    long soundBytes = 0;           // the 16-bit PCM ffmpeg decodes from the first picture on
    long allSoundBytes = 0;        // and all of it
};

// What ffmpeg decodes from the file or playlist: every picture, and the sound from the first
// picture on.
Reference Decode(const std::string& path, const Shape& shape)
{
    Reference reference;
    if (shape.pictures) {
        reference.md5 = FfmpegProgram::PictureMd5(path);
        for (double time_s : FfmpegProgram::PictureTimes_s(path))
            reference.times_ms.push_back(std::llround(time_s * 1000));
    }
    reference.soundBytes = shape.sound ? FfmpegProgram::SoundBytesFromFirstPicture(path) : 0;
    reference.allSoundBytes = shape.sound ? FfmpegProgram::SoundBytes(path) : 0;
    return reference;
}

// The shapes as nginx serves them (FLV files for RTMP, HLS over HTTP) and ffmpeg's decode of
// each, made once for every case.
class ShapeRecordings : public ::testing::Environment
{
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/corvhealthyshapes-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_root = pattern;
        s_server = NewHttpsFileServer(s_root);
        ASSERT_TRUE(s_server->Start()) << s_server->ErrorText();
        mkdir((s_root + "/ts").c_str(), 0755);
        mkdir((s_root + "/fmp4").c_str(), 0755);
        const std::vector<Shape>& shapes = HealthyShapes::All();
        std::vector<std::string> errors(shapes.size());
        std::vector<std::map<Transport, Reference>> references(shapes.size());
        // Each shape on a thread of its own: the ffmpeg programs run side by side.
        std::vector<std::thread> makers;
        for (size_t i = 0; i < shapes.size(); ++i)
            makers.emplace_back([&, i] { Make(shapes[i], errors[i], references[i]); });
        for (std::thread& maker : makers)
            maker.join();
        for (size_t i = 0; i < shapes.size(); ++i) {
            ASSERT_EQ(errors[i], "") << shapes[i].name;
            s_references[shapes[i].name] = references[i];
        }
        // The same files from a server that sends no Content-Length: each body ends with its
        // connection.
        s_withoutLength = new FaultyHttpServer(s_root);
        for (const Shape& shape : shapes)
            for (const char* folder : {"ts", "fmp4"}) {
                const std::string name = std::string(folder) + "/" + shape.name;
                for (int segment = 0;; ++segment) {
                    const std::string file =
                        name + "/s" + std::to_string(segment) + (std::string(folder) == "ts" ? ".ts" : ".m4s");
                    struct stat info = {};
                    if (stat((s_root + "/" + file).c_str(), &info) != 0)
                        break;
                    s_withoutLength->SetFault(file, FaultyHttpServer::Fault::CutWithoutLength, -1, 0,
                                              static_cast<size_t>(info.st_size));
                }
            }
    }
    void TearDown() override
    {
        delete s_withoutLength;
        s_withoutLength = nullptr;
        delete s_server;
        s_server = nullptr;
        std::system(("rm -rf '" + s_root + "'").c_str());
    }

    static std::string s_root;
    static NginxRtmpServer* s_server;
    static FaultyHttpServer* s_withoutLength;
    static std::map<std::string, std::map<Transport, Reference>> s_references;

private:
    static void Make(const Shape& shape, std::string& error, std::map<Transport, Reference>& references)
    {
        const std::string flv = s_server->VodFolder() + "/" + shape.name + ".flv";
        const std::string ts = s_root + "/ts/" + shape.name;
        const std::string fmp4 = s_root + "/fmp4/" + shape.name;
        mkdir(ts.c_str(), 0755);
        mkdir(fmp4.c_str(), 0755);
        const std::string source = HealthyShapes::HlsSource(shape, flv);
        if (!HealthyShapes::WriteFlv(shape, flv, error) || !HealthyShapes::WriteHls(source, ts, false, error) ||
            !HealthyShapes::WriteHls(source, fmp4, true, error))
            return;
        references[Transport::RtmpVod] = Decode(source, shape);
        references[Transport::RtmpLive] = references[Transport::RtmpVod];
        references[Transport::HlsTs] = Decode(ts + "/index.m3u8", shape);
        references[Transport::HlsFmp4] = Decode(fmp4 + "/index.m3u8", shape);
        references[Transport::HlsTsWithoutLength] = references[Transport::HlsTs];
        references[Transport::HlsFmp4WithoutLength] = references[Transport::HlsFmp4];
    }
};

std::string ShapeRecordings::s_root;
NginxRtmpServer* ShapeRecordings::s_server = nullptr;
FaultyHttpServer* ShapeRecordings::s_withoutLength = nullptr;
std::map<std::string, std::map<Transport, Reference>> ShapeRecordings::s_references;
const ::testing::Environment* const g_recordings = ::testing::AddGlobalTestEnvironment(new ShapeRecordings);

// What the players of the process show and hand out as sound, by port, and when; the sound is
// taken at once, as a caller without a sound card would.
class PortOutput
{
public:
    struct Output
    {
        int64_t tick_ms = 0; // when it was handed out
        int time_ms = 0;     // its stream time, as the player tells it
        int bytes = 0;
    };

    explicit PortOutput(CStreamMdl& registry)
        : m_registry(registry)
    {
        Corv_Play_SetDisplayCallBack(&OnPicture, this);
        Corv_Play_SetAudioCallBack(&OnSound, this);
    }
    ~PortOutput()
    {
        Corv_Play_SetDisplayCallBack(nullptr, nullptr);
        Corv_Play_SetAudioCallBack(nullptr, nullptr);
    }
    PortOutput(const PortOutput&) = delete;
    PortOutput& operator=(const PortOutput&) = delete;

    std::vector<std::string> Pictures(int port) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto found = m_pictures.find(port);
        return found == m_pictures.end() ? std::vector<std::string>() : found->second;
    }
    long SoundBytes(int port) const
    {
        long bytes = 0;
        for (const Output& sound : Sounds(port))
            bytes += sound.bytes;
        return bytes;
    }
    std::vector<Output> Shown(int port) const { return Of(m_shown, port); }
    // The port's player, once it handed something out.
    int Handle(int port) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto found = m_handles.find(port);
        return found == m_handles.end() ? 0 : found->second;
    }
    std::vector<Output> Sounds(int port) const { return Of(m_sounds, port); }
    // Until the port has handed out this much sound; false after a minute.
    bool WaitForSound(int port, long bytes) const
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::minutes(1), [&] {
            long handed = 0;
            const auto found = m_sounds.find(port);
            if (found != m_sounds.end())
                for (const Output& sound : found->second)
                    handed += sound.bytes;
            return handed >= bytes;
        });
    }
    // Until the port has shown the picture; false after a minute.
    bool WaitForPicture(int port, const std::string& md5) const
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::minutes(1), [&] {
            const auto found = m_pictures.find(port);
            return found != m_pictures.end() && !found->second.empty() && found->second.back() == md5;
        });
    }

private:
    static void OnPicture(int handle, uint8_t* picture, int size, int, int, int time, void* user)
    {
        auto* self = static_cast<PortOutput*>(user);
        const Output shown{Ms(Clock::now()), time, size};
        const std::string md5 = BytesMd5(std::vector<uint8_t>(picture, picture + size));
        const int port = self->m_registry.PortOfHandle(handle);
        std::lock_guard<std::mutex> guard(self->m_lock);
        self->m_handles[port] = handle;
        self->m_pictures[port].push_back(md5);
        self->m_shown[port].push_back(shown);
        self->m_changed.notify_all();
    }
    static bool OnSound(int handle, const void*, int size, int time, int kind, void* user)
    {
        auto* self = static_cast<PortOutput*>(user);
        if (kind == 2) // the format, ahead of the samples
            return true;
        const Output sound{Ms(Clock::now()), time, size};
        const int port = self->m_registry.PortOfHandle(handle);
        std::lock_guard<std::mutex> guard(self->m_lock);
        self->m_handles[port] = handle;
        self->m_sounds[port].push_back(sound);
        self->m_changed.notify_all();
        return true;
    }
    std::vector<Output> Of(const std::map<int, std::vector<Output>>& outputs, int port) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto found = outputs.find(port);
        return found == outputs.end() ? std::vector<Output>() : found->second;
    }

    CStreamMdl& m_registry;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::map<int, std::vector<std::string>> m_pictures;
    std::map<int, std::vector<Output>> m_shown;
    std::map<int, std::vector<Output>> m_sounds;
    std::map<int, int> m_handles;
};

// How far each output was handed out from its time, against the median of them all; the time of
// each is its tick less time_ms[i]. Empty when each is within bound_ms (startUpBound_ms in the
// first kStartUp_ms), else the worst.
std::string OffTime(const std::vector<PortOutput::Output>& outputs, const std::vector<int64_t>& times_ms,
                    int64_t bound_ms, int64_t startUpBound_ms)
{
    std::vector<int64_t> offsets;
    for (size_t i = 0; i < outputs.size() && i < times_ms.size(); ++i)
        offsets.push_back(outputs[i].tick_ms - times_ms[i]);
    if (offsets.empty())
        return "";
    std::vector<int64_t> sorted = offsets;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    const int64_t median = sorted[sorted.size() / 2];
    size_t worst = 0;
    int off = 0;
    for (size_t i = 0; i < offsets.size(); ++i) {
        const int64_t by_ms = std::llabs(offsets[i] - median);
        const int64_t toNext_ms = i + 1 < times_ms.size() ? times_ms[i + 1] - times_ms[i] : 0;
        if (by_ms <= (times_ms[i] < times_ms[0] + kStartUp_ms ? startUpBound_ms : bound_ms) + toNext_ms)
            continue;
        if (off++ == 0 || by_ms > std::llabs(offsets[worst] - median))
            worst = i;
    }
    if (off == 0)
        return "";
    std::ostringstream text;
    text << off << " of " << offsets.size() << " off their time; the worst, number " << worst << " of time "
         << times_ms[worst] << " ms, by " << offsets[worst] - median << " ms; the first ones by";
    for (size_t i = 0; i < offsets.size() && i < 24; ++i)
        text << " " << offsets[i] - median;
    return text.str();
}

// When each sound buffer is due: its stream time, from the first one's on.
std::vector<int64_t> SoundTimes(const std::vector<PortOutput::Output>& sounds)
{
    std::vector<int64_t> times_ms;
    for (const PortOutput::Output& sound : sounds)
        times_ms.push_back(sound.time_ms);
    return times_ms;
}

void PrintTo(Transport transport, std::ostream* out)
{
    const char* names[] = {"hlsTs", "hlsFmp4", "hlsTsWithoutLength", "hlsFmp4WithoutLength", "rtmpVod", "rtmpLive"};
    *out << names[static_cast<int>(transport)];
}

class HealthyShapesPlay : public ::testing::TestWithParam<Transport>
{
protected:
    int Open(const Shape& shape)
    {
        NginxRtmpServer& server = *ShapeRecordings::s_server;
        switch (GetParam()) {
        case Transport::HlsTs:
            return registry.OpenHLS((server.HttpBase() + "/ts/" + shape.name + "/index.m3u8").c_str(), -1, 0);
        case Transport::HlsFmp4:
            return registry.OpenHLS((server.HttpBase() + "/fmp4/" + shape.name + "/index.m3u8").c_str(), -1, 0);
        case Transport::HlsTsWithoutLength:
            return registry.OpenHLS(ShapeRecordings::s_withoutLength->Url("ts/" + shape.name + "/index.m3u8").c_str(),
                                    -1, 0);
        case Transport::HlsFmp4WithoutLength:
            return registry.OpenHLS(
                ShapeRecordings::s_withoutLength->Url("fmp4/" + shape.name + "/index.m3u8").c_str(), -1, 0);
        case Transport::RtmpVod:
            return registry.open(server.Url("vod", shape.name + ".flv").c_str(), false, kNoKey, kNoKey, 0, 0);
        case Transport::RtmpLive:
            break;
        }
        return registry.open(server.Url("livewaiting", shape.name).c_str(), false, kNoKey, kNoKey, 1, 0);
    }

    CStreamMdl registry;
    PullEvents events{registry};
    PortOutput output{registry};
};

TEST_P(HealthyShapesPlay, EveryPictureAndSampleIsHandedOutAndNothingIsToldBroken)
{
    const Transport transport = GetParam();
    // The ffmpeg program publishes no H.265 from FLV.
    std::vector<Shape> shapes;
    for (const Shape& shape : HealthyShapes::All())
        if (transport != Transport::RtmpLive || !shape.hevc)
            shapes.push_back(shape);
    std::map<std::string, int> ports;
    std::map<std::string, std::unique_ptr<LivePublisher>> publishers;
    for (const Shape& shape : shapes) {
        ports[shape.name] = Open(shape);
        if (transport != Transport::RtmpLive)
            continue;
        // The player waits for its publisher, which it then follows from the first frame; one
        // kept waiting longer than a live stream may be silent would be lost, so each publisher
        // starts as soon as its player waits.
        ASSERT_TRUE(events.WaitFor(ports[shape.name], CORV_EVENT_RTMP_OPEN)) << shape.name;
        publishers[shape.name] = std::make_unique<LivePublisher>();
        ASSERT_TRUE(publishers[shape.name]->Start(ShapeRecordings::s_server->VodFolder() + "/" + shape.name + ".flv",
                                                  ShapeRecordings::s_server->Url("livewaiting", shape.name)));
    }
    // A recording of sound alone, from its first sound on, into an MP4 file of its sound track.
    std::map<std::string, std::string> recordings;
    for (const Shape& shape : shapes) {
        if (shape.pictures || transport == Transport::RtmpLive)
            continue;
        ASSERT_TRUE(output.WaitForSound(ports[shape.name], 1)) << shape.name;
        std::ostringstream name;
        PrintTo(transport, &name);
        recordings[shape.name] = ShapeRecordings::s_root + "/" + shape.name + name.str() + ".mp4";
        EXPECT_EQ(Corv_Play_StartConvMp4(output.Handle(ports[shape.name]), recordings[shape.name].c_str()), 1);
    }
    // A live stream whose publisher has ended is lost once it has been silent for its limit: each
    // is judged and closed as soon as it has shown and handed out all, the shortest first.
    std::vector<Shape> byEnd = shapes;
    std::stable_sort(byEnd.begin(), byEnd.end(),
                     [](const Shape& a, const Shape& b) { return a.duration_s < b.duration_s; });
    for (const Shape& shape : byEnd) {
        SCOPED_TRACE(shape.name);
        const int port = ports[shape.name];
        const Reference& reference = ShapeRecordings::s_references[shape.name][transport];
        ASSERT_EQ(reference.md5.empty(), !shape.pictures);
        ASSERT_EQ(reference.md5.size(), reference.times_ms.size());
        if (transport == Transport::RtmpLive) {
            ASSERT_TRUE(publishers[shape.name]->WaitForEnd(kPlayWait_ms));
            EXPECT_TRUE(publishers[shape.name]->EndedCleanly());
            if (!reference.md5.empty())
                EXPECT_TRUE(output.WaitForPicture(port, reference.md5.back()));
            EXPECT_TRUE(output.WaitForSound(port, reference.soundBytes));
            registry.close(port);
        } else {
            EXPECT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 1, kPlayWait_ms));
        }
    }
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const int port = ports[shape.name];
        const Reference& reference = ShapeRecordings::s_references[shape.name][transport];
        if (recordings.count(shape.name)) {
            EXPECT_TRUE(Corv_Play_StopConvMp4(output.Handle(port)));
            EXPECT_EQ(FfmpegProgram::Codecs(recordings[shape.name]), std::vector<std::string>{"aac"});
            EXPECT_GT(FfmpegProgram::Duration_s(recordings[shape.name]), HealthyShapes::kDuration_s - 2);
        }
        // Sound that came seconds ahead of the first picture (a live publisher holding its
        // pictures back) is played as it came, from its start.
        const bool soundAhead =
            events.Logged("port=" + std::to_string(output.Handle(port)) + ", played as sound alone");
        if (transport != Transport::RtmpLive)
            registry.close(port);
        EXPECT_EQ(output.Pictures(port), reference.md5);
        EXPECT_EQ(output.SoundBytes(port), soundAhead ? reference.allSoundBytes : reference.soundBytes);
        const std::vector<PortOutput::Output> shown = output.Shown(port);
        const std::vector<PortOutput::Output> sounds = output.Sounds(port);
        if (shape.timed)
            EXPECT_EQ(OffTime(shown, reference.times_ms, kPictureOffTime_ms, kStartUpOffTime_ms), "") << "pictures";
        if (!shape.pictures)
            EXPECT_EQ(OffTime(sounds, SoundTimes(sounds), kSoundOffTime_ms, kSoundOffTime_ms), "") << "sound";
        if (shape.timed && transport != Transport::RtmpLive && (!shown.empty() || !sounds.empty())) {
            // Told complete once the last picture is due, from when the first was; without
            // pictures, once the last sound is.
            const std::vector<PortOutput::Output>& paced = !shown.empty() ? shown : sounds;
            const PortOutput::Output& first = paced.front();
            const int64_t end_ms = paced.back().time_ms;
            const std::vector<PullEvents::Event> told = events.Events();
            const auto complete = std::find_if(told.begin(), told.end(), [&](const PullEvents::Event& e) {
                return e.port == port && e.code == CORV_EVENT_PLAY_COMPLETE;
            });
            ASSERT_TRUE(complete != told.end());
            EXPECT_GE(Ms(complete->at) - first.tick_ms, end_ms - first.time_ms - kEarlyEnd_ms);
        }
        EXPECT_EQ(events.Count(port, CORV_EVENT_DECODE_ERRORS), 0);
        EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, HealthyShapesPlay,
                         ::testing::Values(Transport::HlsTs, Transport::HlsFmp4, Transport::HlsTsWithoutLength,
                                           Transport::HlsFmp4WithoutLength, Transport::RtmpVod, Transport::RtmpLive),
                         [](const ::testing::TestParamInfo<Transport>& info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });

} // namespace
