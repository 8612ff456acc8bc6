// FLV tags as a relay sends them, their stamps unwrapped as the receiving thread does, through a
// stream unit's tag parsers with their AVC, HEVC and AAC configuration records: in the clear, and
// again as an encrypted relay's. The unit runs in stream-callback mode, so every frame it makes
// reaches the check. The video configuration records and samples go through the HLS client's
// reader of the same records too.
#include "CStreamMdl.h"
#include "CStreamUnit.h"
#include "FlvTags.h"
#include "FuzzCheck.h"
#include "FuzzQuiet.h"
#include "HlsConfigRecord.h"
#include "RtmpTimeUnwrap.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint8_t kKey[16] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
constexpr uint8_t kIv[16] = {'f', 'e', 'd', 'c', 'b', 'a', '9', '8', '7', '6', '5', '4', '3', '2', '1', '0'};

// Every frame handed on is whole: its bytes are read end to end (the address sanitizer sees a
// byte outside them), its format sound.
bool CheckFrame(int, const Corv_Stream_FrameInfo* frame, void*)
{
    FUZZ_CHECK(frame != nullptr);
    FUZZ_CHECK(frame->len > 0 && frame->data != nullptr);
    FuzzReadAll(frame->data, static_cast<size_t>(frame->len));
    if (frame->isAudio) {
        FUZZ_CHECK(frame->codec == 0 || frame->codec == 1);
        FUZZ_CHECK(frame->channels > 0 && frame->samplesPerSec > 0);
        if (frame->codec == 0) // PCM: whole 16-bit samples of every channel
            FUZZ_CHECK(frame->len % (2 * frame->channels) == 0);
    } else {
        FUZZ_CHECK(frame->codec == 0 || frame->codec == 1);
    }
    return true;
}

// The HLS client's reader of a configuration record and of the samples behind it.
struct HlsRecordReader
{
    int lengthSize = 0;
    void OnVideo(const uint8_t* body, int size)
    {
        if (size < 5)
            return;
        const bool hevc = (body[0] & 0x0F) == 12;
        std::vector<uint8_t> annexB;
        if (body[1] == 0) {
            int given = 0;
            lengthSize = HlsConfigParamSets(body + 5, size - 5, hevc, annexB, given) ? given : 0;
            FUZZ_CHECK(lengthSize == 0 || (given >= 1 && given <= 4));
        } else if (body[1] == 1 && lengthSize > 0) {
            HlsSampleToAnnexB(body + 5, size - 5, lengthSize, annexB);
        }
        FUZZ_CHECK(annexB.size() <= static_cast<size_t>(size) * 3 + 64);
    }
};

void Play(const std::vector<FlvTag>& tags, bool encrypted)
{
    CStreamMdl registry;
    registry.SetStreamCallBack(&CheckFrame, nullptr);
    CStreamUnit unit(&registry);
    if (encrypted)
        unit.SetKeys(kIv, kKey);
    HlsRecordReader hls;
    RtmpTimeUnwrap time;
    for (const FlvTag& tag : tags) {
        // A body of its own, exactly as long as the tag: a read past it is caught.
        std::vector<uint8_t> body(tag.body, tag.body + tag.size);
        const uint8_t* bytes = body.empty() ? nullptr : body.data();
        Corv_Play_Frame frame = {};
        // The receiving thread's clock of the tags' stamps.
        frame.timeStamp = time.Unwrap(tag.time_ms);
        if (tag.type == FlvTag::kVideo) {
            frame.isVideo = 1;
            unit.OnVideoTag(bytes, tag.size, frame);
            if (!encrypted)
                hls.OnVideo(bytes, tag.size);
        } else if (tag.type == FlvTag::kAudio) {
            unit.OnAudioTag(bytes, tag.size, frame);
        }
        FUZZ_CHECK(unit.SpsLen() >= 0 && unit.SpsLen() < CStreamUnit::kParamSetBytes);
        FUZZ_CHECK(unit.PpsLen() >= 0 && unit.PpsLen() < CStreamUnit::kParamSetBytes);
        FUZZ_CHECK(unit.VpsLen() >= 0 && unit.VpsLen() < CStreamUnit::kParamSetBytes);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzQuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<FlvTag> tags = ReadFlvTags(data, size);
    Play(tags, false);
    Play(tags, true);
    return 0;
}
