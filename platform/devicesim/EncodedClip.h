#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <vector>

// A loop of encoded video that the simulator plays out again and again.
struct EncodedFrame
{
    QByteArray data; // Annex-B H.264 or H.265; a key frame carries its parameter sets
    bool key = false;
};

struct EncodedClip
{
    int width = 0;
    int height = 0;
    std::vector<EncodedFrame> frames;
};

// What a clip shows: device and channel are drawn into it, so each has its own clip.
struct ClipKey
{
    int device_id = 0;
    int channel = 0;
    int stream = 0;
    int width = 0;
    int height = 0;
    bool h265 = false;

    bool operator==(const ClipKey& other) const
    {
        return device_id == other.device_id && channel == other.channel && stream == other.stream &&
               width == other.width && height == other.height && h265 == other.h265;
    }
};

inline size_t qHash(const ClipKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.device_id, key.channel, key.stream, key.width, key.height, key.h265);
}
