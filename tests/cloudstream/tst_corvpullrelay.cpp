// Stream units against the simulated cloud relay: HEVC as codec 12, encrypted payloads, the
// relay's status invokes, stream-callback mode, and the talk uplink as the relay receives it.
#include "CStreamMdl.h"
#include "CStreamUnit.h"
#include "CorvAes.h"
#include "PlayerOutput.h"
#include "PullEvents.h"
#include "RelaySimProcess.h"

extern "C" {
#include <libavutil/md5.h>
}

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <unistd.h>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

const uint8_t kNoKey[16] = {};
// The keys the simulated cloud hands out with its relay URLs.
const uint8_t* RelayKey()
{
    return reinterpret_cast<const uint8_t*>("0123456789abcdef");
}
const uint8_t* RelayIv()
{
    return reinterpret_cast<const uint8_t*>("fedcba9876543210");
}

std::string Md5(const uint8_t* data, size_t size)
{
    uint8_t digest[16] = {};
    av_md5_sum(digest, data, static_cast<int>(size));
    char text[33] = {};
    for (int i = 0; i < 16; ++i)
        snprintf(text + 2 * i, 3, "%02x", digest[i]);
    return text;
}

// The first frames a stream callback receives, as md5s per kind.
struct FrameLog
{
    std::mutex lock;
    std::vector<std::string> video;
    std::vector<std::string> audio;
    int keyFrames = 0;

    static bool Collect(int, const Corv_Stream_FrameInfo* frame, void* user)
    {
        auto* self = static_cast<FrameLog*>(user);
        std::lock_guard<std::mutex> guard(self->lock);
        auto& list = frame->isAudio ? self->audio : self->video;
        list.push_back(Md5(frame->data, static_cast<size_t>(frame->len)));
        if (!frame->isAudio && frame->keyFrame)
            ++self->keyFrames;
        return true;
    }
    size_t Count(bool audioFrames)
    {
        std::lock_guard<std::mutex> guard(lock);
        return audioFrames ? audio.size() : video.size();
    }
};

bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 20000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class RelayTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_relay = new RelaySimProcess;
        s_started = s_relay->Start();
    }
    static void TearDownTestSuite()
    {
        // Also a race the simulator's thread sanitizer reported makes it end with an error.
        if (s_started && !s_relay->Stop())
            ADD_FAILURE() << "CorvRelaySim did not end cleanly";
        delete s_relay;
        s_relay = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_started) << "CorvRelaySim did not start"; }

    int Open(const std::string& stream, bool encrypted, int realtime = 1, const uint8_t* key = RelayKey())
    {
        return registry.open(s_relay->Url(stream).c_str(), encrypted, RelayIv(), key, realtime, 0);
    }
    // The first frames of a stream in stream-callback mode.
    void Collect(const std::string& stream, bool encrypted, size_t videoFrames, size_t audioFrames, FrameLog* log)
    {
        registry.SetStreamCallBack(&FrameLog::Collect, log);
        const int port = Open(stream, encrypted);
        ASSERT_GT(port, 0);
        EXPECT_TRUE(WaitUntil([&] { return log->Count(false) >= videoFrames && log->Count(true) >= audioFrames; }));
        registry.close(port);
        registry.SetStreamCallBack(nullptr, nullptr);
        log->video.resize(videoFrames);
        log->audio.resize(audioFrames);
    }

    static RelaySimProcess* s_relay;
    static bool s_started;
    CStreamMdl registry;
    PullEvents events{registry};
};

RelaySimProcess* RelayTest::s_relay = nullptr;
bool RelayTest::s_started = false;

TEST_F(RelayTest, HevcAsCodecTwelvePlays)
{
    const int port = Open("h265-alaw-clear", false);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_FIRST_VIDEO_FRAME));
    EXPECT_TRUE(events.WaitForLog(std::string("port=") + std::to_string(port) + ", H265 recv sps"));
    EXPECT_TRUE(events.WaitForLog("video frame num=30,"));
    registry.close(port);
}

class EncryptedRelayTest : public RelayTest, public ::testing::WithParamInterface<const char*>
{};

TEST_P(EncryptedRelayTest, EncryptedFramesMatchTheClearStream)
{
    const std::string media = GetParam();
    FrameLog clear;
    Collect(media + "-clear-fast", false, 60, 20, &clear);
    FrameLog encrypted;
    Collect(media + "-enc-fast", true, 60, 20, &encrypted);
    EXPECT_GE(clear.keyFrames, 2);
    EXPECT_EQ(encrypted.video, clear.video);
    EXPECT_EQ(encrypted.audio, clear.audio);
}

INSTANTIATE_TEST_SUITE_P(Media, EncryptedRelayTest,
                         ::testing::Values("h264-alaw", "h265-alaw", "h264-aac", "h265-aac"));

TEST_F(RelayTest, AWrongKeyDropsTheEncryptedParts)
{
    uint8_t wrongKey[16];
    memcpy(wrongKey, RelayKey(), sizeof(wrongKey));
    wrongKey[15] ^= 0x20;
    FrameLog log;
    registry.SetStreamCallBack(&FrameLog::Collect, &log);
    const int port = Open("h264-alaw-enc-fast", true, 1, wrongKey);
    ASSERT_TRUE(events.WaitForLog("audio does not decrypt, dropped", 20));
    ASSERT_TRUE(events.WaitForLog("spsLen=0 or ppsLen=", 20));
    registry.close(port);
    EXPECT_EQ(log.Count(true), 0u);
    EXPECT_EQ(log.keyFrames, 0);
}

TEST_F(RelayTest, RelayStatusesRaiseTalkReadyAndPlayComplete)
{
    const std::string stream = "h264-alaw-clear-talk";
    const int port = Open(stream, false);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_RTMP_OPEN));
    EXPECT_EQ(s_relay->Control("status " + stream + " NetStream.TalkReady"), "OK 1");
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_TALK_READY));
    EXPECT_EQ(s_relay->Control("status " + stream + " NetStream.Play.Complete"), "OK 1");
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE));
    registry.close(port);
}

// A recording in a player that the server ends while the player still holds pictures (here
// paused) is not reported ended before they are shown; a seek meanwhile takes that end back, and
// the end the server sends after it is reported once.
TEST_F(RelayTest, ARecordingsEndWaitsForItsPicturesAndASeekTakesItBack)
{
    const std::string stream = "h264-aac-clear-ending";
    const int port = Open(stream, false, 0);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_FIRST_VIDEO_FRAME));
    ASSERT_TRUE(registry.pause(port, true));
    EXPECT_EQ(s_relay->Control("status " + stream + " NetStream.Play.Complete"), "OK 1");
    ASSERT_TRUE(events.WaitForLog("port=" + std::to_string(port) + ", NetStream.Play.Complete received"));
    registry.seek(port, 0);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_SEEK_DONE));
    EXPECT_EQ(events.Count(port, CORV_EVENT_PLAY_COMPLETE), 0);
    EXPECT_EQ(s_relay->Control("stall " + stream + " 1"), "OK 1");
    EXPECT_EQ(s_relay->Control("status " + stream + " NetStream.Play.Complete"), "OK 1");
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE));
    registry.close(port);
    EXPECT_EQ(events.Count(port, CORV_EVENT_PLAY_COMPLETE), 1);
}

// The relay sends a recording at its own pace: a reopened connection that asked for the start
// again would leave the picture frozen for as long as the recording had played. It asks from half
// a second (half the key picture interval) before the last key picture handed on, and the
// pictures go on from the one after the last. What was handed on lies a few pictures past what is
// shown, so the key picture at or before the last one shown before the drop bounds the ask: read
// after the drop, the pictures still shown from the player's queue may pass a key picture that
// came after the drop.
TEST_F(RelayTest, ADroppedRecordingIsAskedForWhereItLeftOff)
{
    constexpr unsigned kKeyInterval_ms = 1000;
    PlayerOutput output;
    output.SoundOff();
    const std::string stream = "h264-noaudio-clear-dropped";
    const int port = Open(stream, false, 0);
    ASSERT_TRUE(output.WaitForPictures(120));
    const unsigned shownBeforeTheDrop_ms = static_cast<unsigned>(output.Pictures().back().time);
    ASSERT_EQ(s_relay->Control("drop " + stream), "OK 1");
    ASSERT_TRUE(s_relay->WaitForLog(stream, "play", 2));
    const size_t shownAtTheReopen = output.Pictures().size();
    ASSERT_TRUE(output.WaitForPictures(shownAtTheReopen + 50));
    registry.close(port);
    const std::vector<RelaySimProcess::Message> plays = s_relay->Log(stream, "play");
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].timestamp, 0u);
    EXPECT_EQ(plays[1].timestamp % kKeyInterval_ms, kKeyInterval_ms / 2);
    const unsigned lastKeyShown_ms = shownBeforeTheDrop_ms / kKeyInterval_ms * kKeyInterval_ms;
    EXPECT_GE(plays[1].timestamp + kKeyInterval_ms / 2, lastKeyShown_ms);
    const std::vector<PlayerOutput::Picture> pictures = output.Pictures();
    for (size_t i = 1; i < pictures.size(); ++i)
        ASSERT_EQ(pictures[i].time - pictures[i - 1].time, 40) << "picture " << i;
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);
}

TEST_F(RelayTest, StreamCallbackModeOpensNoPlayer)
{
    const int before = Corv_Play_OpenStream(1, 0);
    Corv_Play_CloseStream(before);
    FrameLog log;
    registry.SetStreamCallBack(&FrameLog::Collect, &log);
    const int port = Open("h264-aac-clear", false);
    ASSERT_TRUE(WaitUntil([&] { return log.Count(false) >= 5 && log.Count(true) >= 2; }));
    registry.close(port);
    registry.SetStreamCallBack(nullptr, nullptr);
    // Handles are never reused: the next one follows directly when the unit opened none.
    const int after = Corv_Play_OpenStream(1, 0);
    EXPECT_EQ(after, before + 1);
    Corv_Play_CloseStream(after);
    // The stream's events arrive as usual; the first-video-frame event is the player's.
    EXPECT_EQ(events.Count(port, CORV_EVENT_RTMP_OPEN), 1);
    EXPECT_EQ(events.Count(port, CORV_EVENT_FIRST_VIDEO_FRAME), 0);
}

// The bytes a live unit sends the relay: its status invoke, and the talk format and frames.
struct TalkCase
{
    const char* name;
    int format;
    int bits;
    int rate;
    int channels;
    Bytes header;
    uint8_t frameByte;
};

class TalkTest : public RelayTest, public ::testing::WithParamInterface<TalkCase>
{};

TEST_P(TalkTest, TheRelayReceivesTheFormatOnceThenEachFrame)
{
    const TalkCase& c = GetParam();
    const std::string stream = std::string("h264-noaudio-clear-talk-") + c.name;
    const int port = Open(stream, false);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_RTMP_OPEN));
    ASSERT_TRUE(registry.SetTalkFormat(port, c.format, c.bits, c.rate, c.channels));
    const Bytes early(40, 0x11);
    // Before the relay is ready the frame is discarded, yet the call succeeds.
    EXPECT_TRUE(registry.SendTalkData(port, early.data(), static_cast<int>(early.size()), 500));
    ASSERT_EQ(s_relay->Control("status " + stream + " NetStream.TalkReady"), "OK 1");
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_TALK_READY));
    const Bytes first(40, 0x21);
    const Bytes late(40, 0x22);
    const Bytes second(40, 0x23);
    EXPECT_TRUE(registry.SendTalkData(port, first.data(), 40, 1000));
    EXPECT_TRUE(registry.SendTalkData(port, late.data(), 40, 960)); // before the first: dropped
    EXPECT_TRUE(registry.SendTalkData(port, second.data(), 40, 1040));
    ASSERT_TRUE(s_relay->WaitForLog(stream, "audio", 3));
    const auto audio = s_relay->Log(stream, "audio");
    ASSERT_EQ(audio.size(), 3u);
    EXPECT_EQ(Bytes(audio[0].bytes.begin(), audio[0].bytes.end()), c.header);
    Bytes expected = {c.frameByte, 0x01};
    expected.insert(expected.end(), first.begin(), first.end());
    EXPECT_EQ(Bytes(audio[1].bytes.begin(), audio[1].bytes.end()), expected);
    expected.resize(2);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(Bytes(audio[2].bytes.begin(), audio[2].bytes.end()), expected);
    EXPECT_EQ(audio[1].timestamp, 0u);
    EXPECT_EQ(audio[2].timestamp, 40u);
    registry.close(port);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, TalkTest,
    ::testing::Values(TalkCase{"aac8k", 2, 16, 8000, 1, {0xAF, 0x00, 0x15, 0x88, 0x56, 0xE5, 0x00}, 0xAF},
                      TalkCase{"aac16k", 2, 16, 16000, 2, {0xAF, 0x00, 0x14, 0x10, 0x56, 0xE5, 0x00}, 0xAF},
                      TalkCase{"alaw8k", 1, 16, 8000, 1, {0x72, 0x00, 0xB0, 0x00}, 0x72},
                      TalkCase{"alaw16k", 1, 8, 16000, 2, {0x71, 0x00, 0x80, 0x00}, 0x71}),
    [](const ::testing::TestParamInfo<TalkCase>& info) { return std::string(info.param.name); });

TEST_F(RelayTest, UnsupportedTalkFormatsAreRefused)
{
    const int port = Open("h264-noaudio-clear-talk-refused", false);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_RTMP_OPEN));
    EXPECT_FALSE(registry.SetTalkFormat(port, 3, 16, 8000, 1));
    EXPECT_FALSE(registry.SetTalkFormat(port, 1, 12, 8000, 1));
    EXPECT_FALSE(registry.SetTalkFormat(port, 1, 16, 8000, 3));
    EXPECT_FALSE(registry.SetTalkFormat(port, 1, 16, 44100, 1));
    // No packetizer is left behind: sending reports the missing format.
    uint8_t data[8] = {};
    EXPECT_FALSE(registry.SendTalkData(port, data, 8, 0));
    registry.close(port);
}

TEST_F(RelayTest, EncryptedTalkFramesArePaddedToWholeBlocks)
{
    const std::string stream = "h264-noaudio-enc-talk-padded";
    const int port = Open(stream, true);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_RTMP_OPEN));
    ASSERT_TRUE(registry.SetTalkFormat(port, 1, 16, 8000, 1));
    ASSERT_EQ(s_relay->Control("status " + stream + " NetStream.TalkReady"), "OK 1");
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_TALK_READY));
    const Bytes a(158, 0x55);
    const Bytes b(157, 0x66);
    ASSERT_TRUE(registry.SendTalkData(port, a.data(), 158, 100));
    ASSERT_TRUE(registry.SendTalkData(port, b.data(), 157, 140));
    ASSERT_TRUE(s_relay->WaitForLog(stream, "audio", 3));
    const auto audio = s_relay->Log(stream, "audio");
    ASSERT_EQ(audio.size(), 3u);
    ASSERT_EQ(audio[0].bytes.size(), 16u);
    ASSERT_EQ(audio[1].bytes.size(), 176u);
    ASSERT_EQ(audio[2].bytes.size(), 160u);
    Bytes header(audio[0].bytes.begin(), audio[0].bytes.end());
    ASSERT_TRUE(CorvAesCbcDecrypt(RelayKey(), RelayIv(), header.data(), header.size()));
    EXPECT_EQ(header, (Bytes{0x72, 0x00, 0xB0, 0x00, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12}));
    Bytes frame(audio[1].bytes.begin(), audio[1].bytes.end());
    ASSERT_TRUE(CorvAesCbcDecrypt(RelayKey(), RelayIv(), frame.data(), frame.size()));
    EXPECT_EQ(frame[0], 0x72);
    EXPECT_EQ(frame[1], 0x01);
    EXPECT_EQ(Bytes(frame.begin() + 2, frame.begin() + 160), a);
    EXPECT_EQ(Bytes(frame.begin() + 160, frame.end()), Bytes(16, 0x10));
    Bytes shorter(audio[2].bytes.begin(), audio[2].bytes.end());
    ASSERT_TRUE(CorvAesCbcDecrypt(RelayKey(), RelayIv(), shorter.data(), shorter.size()));
    EXPECT_EQ(shorter.back(), 0x01);
    registry.close(port);
}

Bytes StatusInvoke(const std::string& code, double number, bool withAudioType)
{
    Bytes bytes = {0x02, 0x00, 0x08};
    auto text = [&](const std::string& s) { bytes.insert(bytes.end(), s.begin(), s.end()); };
    auto field = [&](const std::string& name, const std::string& value) {
        bytes.push_back(0);
        bytes.push_back(static_cast<uint8_t>(name.size()));
        text(name);
        bytes.push_back(0x02);
        bytes.push_back(static_cast<uint8_t>(value.size() >> 8));
        bytes.push_back(static_cast<uint8_t>(value.size()));
        text(value);
    };
    text("onStatus");
    bytes.push_back(0x00);
    uint64_t bits = 0;
    memcpy(&bits, &number, sizeof(bits));
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(bits >> shift));
    bytes.push_back(0x05);
    bytes.push_back(0x03);
    field("level", "status");
    field("code", code);
    field("description", "desc");
    if (withAudioType)
        field("audio_type", "1");
    bytes.insert(bytes.end(), {0x00, 0x00, 0x09});
    return bytes;
}

TEST_F(RelayTest, StatusCommandsReachTheRelayByteForByte)
{
    const std::string stream = "h264-alaw-clear-status";
    const int port = Open(stream, false);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_FIRST_VIDEO_FRAME));
    ASSERT_TRUE(s_relay->WaitForLog(stream, "invoke", 1));
    char path[] = "/tmp/welo-relay-XXXXXX.mp4";
    close(mkstemps(path, 4));
    registry.StartConvMp4(port, path);
    ASSERT_TRUE(s_relay->WaitForLog(stream, "invoke", 2));
    registry.StopConvMp4(port);
    registry.close(port);
    remove(path);
    const auto invokes = s_relay->Log(stream, "invoke");
    // After connect (invoke 1) the live unit asks for its audio type; the stream's own invokes
    // follow before the later command.
    const Bytes request = StatusInvoke("NetStream.RequestAudioType", 2, true);
    EXPECT_EQ(Bytes(invokes[0].bytes.begin(), invokes[0].bytes.end()), request);
    const Bytes force = Bytes(invokes[1].bytes.begin(), invokes[1].bytes.end());
    ASSERT_GT(force.size(), 20u);
    const Bytes expectedTail = StatusInvoke("NetStream.ForceIFrame.Start", 0, false);
    EXPECT_EQ(Bytes(force.begin() + 19, force.end()), Bytes(expectedTail.begin() + 19, expectedTail.end()));
}

} // namespace
