#pragma once

// The talk frame a device takes: 00 00 01 F0, the audio code, 2, the payload length
// (little-endian), then the payload (PCM bytes or G.711 codes).
namespace TalkFrame {

constexpr int kHeader_bytes = 8;
// The frame buffer of a talk; capture buffers of at most 1024 bytes always fit.
constexpr int kBuffer_bytes = 4096;
constexpr int kPlayPortDefault = 100;

// Capture buffer length and PC-side play port of a talk audio type.
struct AudioTypeInfo
{
    int captureBuffer_bytes;
    int playPort;
};
AudioTypeInfo InfoOfAudioType(int audioType);

// Builds the frame of one captured buffer into frame (kBuffer_bytes, zeroed first) and returns
// its length: 0 for the types that send nothing, and for a capture whose frame would not fit.
int Build(int audioType, int bitsPerSample, const char* capture, int length, unsigned char* frame);

} // namespace TalkFrame
