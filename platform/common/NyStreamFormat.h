#pragma once

// The media stream between the device simulator, the device network stand-ins and the play SDK.
// A stream is a sequence of frames; each frame is this header followed by `length` payload bytes.
// Video payloads are H.264 or H.265 in Annex-B form (start codes); a key frame carries its
// parameter sets (SPS/PPS, and VPS for H.265). Audio payloads are raw G.711 bytes at 8 kHz.
// All integers are little-endian.

#include <stdint.h>

#define NY_FRAME_MAGIC "NYFR"

enum NyCodec {
    NY_CODEC_H264 = 1,
    NY_CODEC_H265 = 2,
    NY_CODEC_G711A = 3,
    NY_CODEC_G711U = 4,
};

enum NyFrameType {
    NY_FRAME_P = 0,
    NY_FRAME_KEY = 1,
    NY_FRAME_AUDIO = 2,
};

#pragma pack(push, 1)
typedef struct NyFrameHeader
{
    char magic[4];    // "NYFR"
    uint8_t codec;    // NyCodec
    uint8_t type;     // NyFrameType
    uint16_t channel; // the device channel, 0-based
    uint32_t width;   // video picture size; 0 for audio
    uint32_t height;
    uint64_t pts_ms;   // capture time, milliseconds since 1970 on the device's clock
    uint32_t length;   // payload bytes that follow the header
    uint32_t reserved; // 0
} NyFrameHeader;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(NyFrameHeader) == 32, "NyFrameHeader is 32 bytes on the wire");
#endif
