#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <vector>

// A loop of encoded video that the simulator plays out again and again.
struct EncodedFrame
{
    QByteArray data;  // Annex-B H.264; a key frame carries SPS and PPS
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

    bool operator==(const ClipKey& other) const
    {
        return device_id == other.device_id && channel == other.channel && stream == other.stream
            && width == other.width && height == other.height;
    }
};

inline size_t qHash(const ClipKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.device_id, key.channel, key.stream, key.width, key.height);
}
