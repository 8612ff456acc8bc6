// What a device or the P2P service sends over a P2P link after the hello: messages of a type
// byte, a 4-byte big-endian length and the payload (README of the peer connection library),
// their frames decoded as the library decodes them and handed to a stream unit (in
// stream-callback mode, so every frame it makes reaches the check): H.264 and H.265 pictures,
// A-law and AAC sound, each with the format the device gives it.
#include "CStreamMdl.h"
#include "CStreamUnit.h"
#include "FuzzBytes.h"
#include "FuzzCheck.h"
#include "FuzzQuiet.h"
#include "PeerConnWire.h"

#include <vector>

namespace {

bool CheckFrame(int, const Corv_Stream_FrameInfo* frame, void*)
{
    FUZZ_CHECK(frame != nullptr);
    FUZZ_CHECK(frame->len > 0 && frame->data != nullptr);
    FuzzReadAll(frame->data, static_cast<size_t>(frame->len));
    FUZZ_CHECK(frame->codec == 0 || frame->codec == 1);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzQuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CStreamMdl registry;
    registry.SetStreamCallBack(&CheckFrame, nullptr);
    CStreamUnit unit(&registry);
    FuzzBytes input(data, size);
    while (input.left() >= 5) {
        const uint8_t type = input.Byte();
        const uint32_t length = input.Be32();
        // The link reads a message whole; one longer than what is left was never sent whole.
        if (length > PeerConnWire::kMaxPayloadBytes || length > input.left())
            break;
        const std::string message = input.Take(length);
        std::vector<uint8_t> payload(message.begin(), message.end());
        PeerConnFrame frame = {};
        frame.handle = 1;
        if (type != PeerConnWire::kFrame || !PeerConnWire::DecodeFrame(payload.data(), length, frame))
            continue;
        unit.OnP2pFrame(frame.kind == 1 ? PEERCONN_TYPE_AUDIO : 0, &frame);
    }
    return 0;
}
