// An HLS segment as a server sends it (a transport stream, or a fragmented MP4's initialisation
// section and a segment, the section handed to the client as EXT-X-MAP's), demultiplexed into
// the client's frame store and fed, then fed again as the next block of the same recording; and
// deciphered as an AES-128 segment's cipher text.
#include "CHlsClient.h"
#include "FuzzCheck.h"
#include "FuzzInitSection.h"
#include "FuzzQuiet.h"

#include <string>
#include <vector>

namespace {

// Every frame fed is whole: its bytes are read end to end, its format sound.
int CheckFrame(Corv_Play_Frame* frame)
{
    FUZZ_CHECK(frame != nullptr);
    FUZZ_CHECK(frame->size > 0 && frame->data != nullptr);
    FuzzReadAll(frame->data, static_cast<size_t>(frame->size));
    if (frame->isVideo) {
        FUZZ_CHECK(frame->encType == CORV_ENC_H264 || frame->encType == CORV_ENC_H265);
        FUZZ_CHECK(frame->compositionOffset_ms >= 0);
    } else {
        FUZZ_CHECK(frame->encType == CORV_ENC_PCM && frame->bitsPerSample == 16);
        FUZZ_CHECK(frame->channels > 0 && frame->samplesPerSec > 0);
        FUZZ_CHECK(frame->size % (2 * frame->channels) == 0);
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzQuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t>(INT32_MAX))
        return 0;
    const uint8_t key[16] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    const uint8_t iv[16] = {'f', 'e', 'd', 'c', 'b', 'a', '9', '8', '7', '6', '5', '4', '3', '2', '1', '0'};
    std::string cipher = data ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    if (CHlsClient::DecryptBlock(key, iv, cipher))
        FUZZ_CHECK(cipher.size() <= size && size - cipher.size() <= 16);
    CHlsClient client(&CheckFrame);
    const size_t init_bytes = FuzzInitSectionLength(data, size);
    client.UseInitSection(std::string(reinterpret_cast<const char*>(data), init_bytes));
    for (int block = 0; block < 2; ++block) {
        // A block of its own, exactly as long as the segment: a read past it is caught.
        const std::vector<uint8_t> bytes(data + init_bytes, data + size);
        client.HandleHlsData(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()));
        FUZZ_CHECK(client.CloseBlock() == 0 && client.HeldFrames() == 0);
    }
    return 0;
}
