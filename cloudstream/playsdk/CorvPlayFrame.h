#pragma once

#include <stddef.h>
#include <stdint.h>

/* One frame given to a player: the record the stream puller fills for every parsed frame.
   Field order as the stream puller writes it, natural x86-64 alignment. A video frame of size 0
   marks the end of the stream: the player then shows the pictures its decoder still holds. */
typedef struct Corv_Play_Frame
{
    uint8_t* data; /* may be null when size is 0 */
    int32_t size;
    uint8_t isVideo;  /* 1 video, 0 audio */
    uint8_t keyFrame; /* video: an IDR or IRAP picture with its parameter sets in front */
    /* video: presentation minus decode time, 0 to 32767 ms. Streams with B-frames come in
       decode order, their pictures shown in another; 0 for streams without reordering. */
    int16_t compositionOffset_ms;
    int32_t encType;       /* 0 H.264, 1 H.265, 2 PCM, 3 G.711 A-law, 4 AAC */
    uint64_t timeStamp;    /* presentation time, ms */
    int32_t bitsPerSample; /* audio: of the PCM the frame decodes to */
    int32_t samplesPerSec;
    int32_t channels;
} Corv_Play_Frame;

#ifdef __cplusplus
static_assert(offsetof(Corv_Play_Frame, data) == 0, "Corv_Play_Frame layout");
static_assert(offsetof(Corv_Play_Frame, size) == 8, "Corv_Play_Frame layout");
static_assert(offsetof(Corv_Play_Frame, isVideo) == 12, "Corv_Play_Frame layout");
static_assert(offsetof(Corv_Play_Frame, keyFrame) == 13, "Corv_Play_Frame layout");
static_assert(offsetof(Corv_Play_Frame, compositionOffset_ms) == 14, "Corv_Play_Frame layout");
static_assert(offsetof(Corv_Play_Frame, encType) == 16, "Corv_Play_Frame layout");
static_assert(offsetof(Corv_Play_Frame, timeStamp) == 24, "Corv_Play_Frame layout");
static_assert(offsetof(Corv_Play_Frame, bitsPerSample) == 32, "Corv_Play_Frame layout");
static_assert(offsetof(Corv_Play_Frame, samplesPerSec) == 36, "Corv_Play_Frame layout");
static_assert(offsetof(Corv_Play_Frame, channels) == 40, "Corv_Play_Frame layout");
static_assert(sizeof(Corv_Play_Frame) == 48, "Corv_Play_Frame layout");
#endif

/* encType values. */
#define CORV_ENC_H264 0
#define CORV_ENC_H265 1
#define CORV_ENC_PCM 2
#define CORV_ENC_ALAW 3
#define CORV_ENC_AAC 4
