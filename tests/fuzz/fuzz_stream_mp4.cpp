// A whole stream played and recorded. An FLV stream (an input that begins with "FLV"): its tags,
// their stamps unwrapped as the receiving thread does, through a stream unit's parsers (in
// stream-callback mode); anything else an HLS segment, through the HLS client. Every frame goes
// into a player of the play SDK, video decoded at once on this thread (no window, no sound
// device), and the player records it all to an MP4 file through its MP4 writer; then the end of
// the stream and the recording's end. A recording said to have succeeded must read back.
#include "CHlsClient.h"
#include "CStreamMdl.h"
#include "CStreamUnit.h"
#include "CorvanePlaysdk.h"
#include "FlvTags.h"
#include "FuzzCheck.h"
#include "FuzzInitSection.h"
#include "FuzzQuiet.h"
#include "RtmpTimeUnwrap.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Player
{
    int handle = 0;
    uint64_t tagTime_ms = 0; // of the tag being parsed
};

// Frames as the unit hands them to a caller, into the player as the unit's own player would get
// them: video decoded at once, its composition offset read back from the tag's time.
bool ToPlayer(int, const Corv_Stream_FrameInfo* info, void* user)
{
    auto* player = static_cast<Player*>(user);
    FUZZ_CHECK(info != nullptr && info->len > 0 && info->data != nullptr);
    Corv_Play_Frame frame = {};
    frame.data = const_cast<uint8_t*>(info->data);
    frame.size = info->len;
    frame.timeStamp = player->tagTime_ms;
    if (info->isAudio) {
        frame.encType = info->codec == 1 ? CORV_ENC_ALAW : CORV_ENC_PCM;
        frame.bitsPerSample = info->bitsPerSample;
        frame.samplesPerSec = info->samplesPerSec;
        frame.channels = info->channels;
        Corv_Play_InputFrame(player->handle, &frame, 0);
        return true;
    }
    frame.isVideo = 1;
    frame.keyFrame = info->keyFrame;
    frame.encType = info->codec == 1 ? CORV_ENC_H265 : CORV_ENC_H264;
    // The stream callback's stamp is the low 32 bits of the picture's time.
    const int32_t offset_ms = static_cast<int32_t>(info->timestamp - static_cast<uint32_t>(player->tagTime_ms));
    if (offset_ms > 0 && offset_ms <= INT16_MAX) {
        frame.compositionOffset_ms = static_cast<int16_t>(offset_ms);
        frame.timeStamp += static_cast<uint64_t>(offset_ms);
    }
    Corv_Play_InputFrame(player->handle, &frame, 1);
    return true;
}

std::string RecordingPath()
{
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/welo-fuzz-stream-" + std::to_string(getpid()) + ".mp4";
}

void PlayFlv(const uint8_t* data, size_t size, Player& player)
{
    CStreamMdl registry;
    registry.SetStreamCallBack(&ToPlayer, &player);
    CStreamUnit unit(&registry);
    RtmpTimeUnwrap time;
    for (const FlvTag& tag : ReadFlvTags(data, size)) {
        std::vector<uint8_t> body(tag.body, tag.body + tag.size);
        const uint8_t* bytes = body.empty() ? nullptr : body.data();
        Corv_Play_Frame frame = {};
        frame.timeStamp = time.Unwrap(tag.time_ms);
        player.tagTime_ms = frame.timeStamp;
        if (tag.type == FlvTag::kVideo) {
            frame.isVideo = 1;
            unit.OnVideoTag(bytes, tag.size, frame);
        } else if (tag.type == FlvTag::kAudio) {
            unit.OnAudioTag(bytes, tag.size, frame);
        }
    }
}

// An HLS segment (behind its initialisation section when it is fragmented MP4), demultiplexed
// by the HLS client, its frames into the player as a stream unit
// hands them on.
void PlayHls(const uint8_t* data, size_t size, Player& player)
{
    if (size > static_cast<size_t>(INT32_MAX))
        return;
    const size_t init_bytes = FuzzInitSectionLength(data, size);
    const std::vector<uint8_t> bytes(data + init_bytes, data + size);
    CHlsClient client([&player](Corv_Play_Frame* frame) {
        Corv_Play_InputFrame(player.handle, frame, frame->isVideo ? 1 : 0);
        return 0;
    });
    client.UseInitSection(std::string(reinterpret_cast<const char*>(data), init_bytes));
    client.HandleHlsData(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()));
}

// A recording said to hold what was played: a file a reader opens, with the pictures in it.
bool RecordingReadable(const std::string& path)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return false;
    int pictures = 0;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        AVPacket* packet = av_packet_alloc();
        while (video >= 0 && packet && av_read_frame(format, packet) >= 0) {
            pictures += packet->stream_index == video ? 1 : 0;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&format);
    return pictures > 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzQuietLogs();
    Corv_Play_SetLogLevel(5);
    Corv_Play_SetDecType(1); // the software decoder: no device is probed for every input
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = RecordingPath();
    // A player as a stream unit opens it: for a live RTMP stream, or for an HLS recording.
    const bool flv = size >= 3 && std::memcmp(data, "FLV", 3) == 0;
    Player player;
    player.handle = Corv_Play_OpenStream(flv ? 1 : 0, 0);
    FUZZ_CHECK(player.handle > 0);
    FUZZ_CHECK(Corv_Play_StartConvMp4(player.handle, path.c_str()) == 1);
    if (flv)
        PlayFlv(data, size, player);
    else
        PlayHls(data, size, player);
    Corv_Play_Frame end = {};
    end.isVideo = 1;
    Corv_Play_InputFrame(player.handle, &end, 1);
    if (Corv_Play_StopConvMp4(player.handle))
        FUZZ_CHECK(RecordingReadable(path));
    FUZZ_CHECK(Corv_Play_CloseStream(player.handle));
    std::remove(path.c_str());
    return 0;
}
