// Healthy recordings that look like faults to a careless rule (pictures that pause inside and at
// the end of segments or for 12 s, one picture a second, with sound and without, periodic intra
// refresh, H.265 with open GOPs) played end to end into players over HLS in transport streams and
// fragmented MP4, served with a Content-Length and without one (the body ending with the
// connection), and over RTMP from nginx's vod and live applications: every picture is shown as
// ffmpeg decodes it, every sound sample is handed out, and none of them is told as cut, skipped or
// lost. The shapes of one transport play at once.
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

enum class Transport { HlsTs, HlsFmp4, HlsTsWithoutLength, HlsFmp4WithoutLength, RtmpVod, RtmpLive };

struct Reference
{
    std::vector<std::string> md5; // the pictures as ffmpeg decodes them
    long soundBytes = 0;          // the 16-bit PCM ffmpeg decodes
};

// What ffmpeg decodes from the file or playlist: every picture, and the sound from the first
// picture on.
Reference Decode(const std::string& path, bool sound)
{
    Reference reference;
    reference.md5 = FfmpegProgram::PictureMd5(path);
    reference.soundBytes = sound ? FfmpegProgram::SoundBytesFromFirstPicture(path) : 0;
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
        references[Transport::RtmpVod] = Decode(source, shape.sound);
        references[Transport::RtmpLive] = references[Transport::RtmpVod];
        references[Transport::HlsTs] = Decode(ts + "/index.m3u8", shape.sound);
        references[Transport::HlsFmp4] = Decode(fmp4 + "/index.m3u8", shape.sound);
        references[Transport::HlsTsWithoutLength] = references[Transport::HlsTs];
        references[Transport::HlsFmp4WithoutLength] = references[Transport::HlsFmp4];
    }
};

std::string ShapeRecordings::s_root;
NginxRtmpServer* ShapeRecordings::s_server = nullptr;
FaultyHttpServer* ShapeRecordings::s_withoutLength = nullptr;
std::map<std::string, std::map<Transport, Reference>> ShapeRecordings::s_references;
const ::testing::Environment* const g_recordings = ::testing::AddGlobalTestEnvironment(new ShapeRecordings);

// What the players of the process show and hand out as sound, by port; the sound is taken at
// once, as a caller without a sound card would.
class PortOutput
{
public:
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
        std::lock_guard<std::mutex> guard(m_lock);
        const auto found = m_soundBytes.find(port);
        return found == m_soundBytes.end() ? 0 : found->second;
    }
    // Until the port has handed out the sound; false after a minute.
    bool WaitForSoundBytes(int port, long bytes) const
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::minutes(1), [&] {
            const auto found = m_soundBytes.find(port);
            return (found == m_soundBytes.end() ? 0 : found->second) >= bytes;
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
    static void OnPicture(int handle, uint8_t* picture, int size, int, int, int, void* user)
    {
        auto* self = static_cast<PortOutput*>(user);
        const std::string md5 = BytesMd5(std::vector<uint8_t>(picture, picture + size));
        const int port = self->m_registry.PortOfHandle(handle);
        std::lock_guard<std::mutex> guard(self->m_lock);
        self->m_pictures[port].push_back(md5);
        self->m_changed.notify_all();
    }
    static bool OnSound(int handle, const void*, int size, int, int kind, void* user)
    {
        auto* self = static_cast<PortOutput*>(user);
        if (kind == 2) // the format, ahead of the samples
            return true;
        const int port = self->m_registry.PortOfHandle(handle);
        std::lock_guard<std::mutex> guard(self->m_lock);
        self->m_soundBytes[port] += size;
        self->m_changed.notify_all();
        return true;
    }

    CStreamMdl& m_registry;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::map<int, std::vector<std::string>> m_pictures;
    std::map<int, long> m_soundBytes;
};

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
    // A live stream whose publisher has ended is lost once it has been silent for its limit: each
    // is judged and closed as soon as it has shown and handed out all, the shortest first.
    std::vector<Shape> byEnd = shapes;
    std::stable_sort(byEnd.begin(), byEnd.end(),
                     [](const Shape& a, const Shape& b) { return a.duration_s < b.duration_s; });
    for (const Shape& shape : byEnd) {
        SCOPED_TRACE(shape.name);
        const int port = ports[shape.name];
        const Reference& reference = ShapeRecordings::s_references[shape.name][transport];
        ASSERT_FALSE(reference.md5.empty());
        if (transport == Transport::RtmpLive) {
            ASSERT_TRUE(publishers[shape.name]->WaitForEnd(kPlayWait_ms));
            EXPECT_TRUE(publishers[shape.name]->EndedCleanly());
            EXPECT_TRUE(output.WaitForPicture(port, reference.md5.back()));
            EXPECT_TRUE(output.WaitForSoundBytes(port, reference.soundBytes));
            registry.close(port);
        } else {
            EXPECT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 1, kPlayWait_ms));
        }
    }
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const int port = ports[shape.name];
        const Reference& reference = ShapeRecordings::s_references[shape.name][transport];
        if (transport != Transport::RtmpLive)
            registry.close(port);
        EXPECT_EQ(output.Pictures(port), reference.md5);
        EXPECT_EQ(output.SoundBytes(port), reference.soundBytes);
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
