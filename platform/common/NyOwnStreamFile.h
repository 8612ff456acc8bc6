#pragma once

// The own stream file: a 1036-byte header followed by frames of the stream format
// (NyStreamFormat.h) exactly as a device sends them. Recordings downloaded from a device are kept
// in this form. Readers need only the magic; the other fields describe the recording.
// All integers are little-endian.

#include <stdint.h>

#define NY_OWN_FILE_MAGIC "264DV"
#define NY_OWN_FILE_HEADER_BYTES 1036

#pragma pack(push, 1)
typedef struct NyOwnFileHeader
{
    char magic[5];     // "264DV", no terminating zero
    uint8_t version;   // 1
    uint8_t codec;     // NyCodec of the video frames
    uint8_t reserved0; // 0
    uint32_t width;    // picture size of the first key frame
    uint32_t height;
    uint64_t start_ms;     // time of the first frame, milliseconds since 1970 on the device's clock
    uint32_t channel;      // the device channel, 0-based
    char device[256];      // the device's name, UTF-8, zero-padded
    uint8_t reserved[752]; // zeros
} NyOwnFileHeader;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(NyOwnFileHeader) == NY_OWN_FILE_HEADER_BYTES, "the own stream file header is 1036 bytes");
#endif
