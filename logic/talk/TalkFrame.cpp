/*
 * Describes the audio types of talk and packs one captured buffer into a frame for the device.
 * Build chooses the payload by audio type: the PCM types 0 and 1 keep their size, while the G.711
 * types 2 and 4 shrink to one byte per 16-bit sample. The payload is written behind the space for
 * the header, which is filled in last with the payload's length. A result of 0 means that no frame
 * was built.
 */
#include "TalkFrame.h"

#include "G711Encoder.h"

#include <cstring>

namespace TalkFrame {

namespace {

constexpr unsigned char kCodePcm8 = 7;
constexpr unsigned char kCodePcm16 = 12;
constexpr unsigned char kCodeALaw = 14;
constexpr unsigned char kCodeMuLaw = 10;
constexpr int kMaxPayload_bytes = kBuffer_bytes - kHeader_bytes;

void PutHeader(unsigned char* frame, unsigned char audioCode, int payload_bytes)
{
    frame[0] = 0x00;
    frame[1] = 0x00;
    frame[2] = 0x01;
    frame[3] = 0xF0;
    frame[4] = audioCode;
    frame[5] = 2;
    // The length goes low byte first and leaves out the header: 480 payload bytes are stored as
    // 0xE0, 0x01.
    frame[6] = static_cast<unsigned char>(payload_bytes & 0xFF);
    frame[7] = static_cast<unsigned char>((payload_bytes >> 8) & 0xFF);
}

// Raw PCM with 0x80 added to every byte. The capture buffer belongs to the play SDK, so the
// bytes change in the frame only.
int BuildPcm(int bitsPerSample, const char* capture, int length, unsigned char* frame)
{
    if (length > kMaxPayload_bytes)
        return 0;
    unsigned char* payload = frame + kHeader_bytes;
    // The sum wraps within a byte, so only the top bit changes: 0x00 becomes 0x80 and 0xFF becomes
    // 0x7F.
    for (int i = 0; i < length; ++i)
        payload[i] = static_cast<unsigned char>(static_cast<unsigned char>(capture[i]) + 0x80);
    PutHeader(frame, bitsPerSample == 16 ? kCodePcm16 : kCodePcm8, length);
    return length + kHeader_bytes;
}

int BuildG711(int (*encode)(const void*, unsigned char*, int, int*), unsigned char audioCode, const char* capture,
              int length, unsigned char* frame)
{
    // Checked before encoding, since the encoder knows no output limit. Half the length counts, as
    // 960 captured bytes become 480 codes.
    if (length / 2 > kMaxPayload_bytes)
        return 0;
    int encoded_bytes = 0;
    if (encode(capture, frame + kHeader_bytes, length, &encoded_bytes) != 1)
        return 0;
    PutHeader(frame, audioCode, encoded_bytes);
    return encoded_bytes + kHeader_bytes;
}

} // namespace

AudioTypeInfo InfoOfAudioType(int audioType)
{
    switch (audioType) {
    case 0:
        return {1024, kPlayPortDefault};
    case 1:
        return {1024, 99};
    case 2:
        return {960, 99};
    case 3:
    case 4:
        return {320, 99};
    default:
        return {1024, 99};
    }
}

int Build(int audioType, int bitsPerSample, const char* capture, int length, unsigned char* frame)
{
    // Clears the whole buffer, so the caller must supply kBuffer_bytes however short the capture
    // is. No bytes of an earlier, longer frame remain.
    std::memset(frame, 0, kBuffer_bytes);
    if (!capture || length < 0)
        return 0;
    switch (audioType) {
    case 0:
    case 1:
        return BuildPcm(bitsPerSample, capture, length, frame);
    case 2:
        return BuildG711(EncodeALaw, kCodeALaw, capture, length, frame);
    case 4:
        return BuildG711(EncodeMuLaw, kCodeMuLaw, capture, length, frame);
    default:
        return 0;
    }
}

} // namespace TalkFrame
