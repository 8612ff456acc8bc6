#pragma once

#include <cstdint>
#include <vector>

struct AVFrame;
struct SwsContext;

// A decoded picture in tightly packed I420, the form the display callback hands out.
struct CI420Picture
{
    int width = 0;
    int height = 0;
    int64_t pts_ms = 0;
    std::vector<uint8_t> data;

    bool IsEmpty() const { return data.empty(); }
    int ChromaWidth() const { return (width + 1) / 2; }
    int ChromaHeight() const { return (height + 1) / 2; }
    uint8_t* Y() { return data.data(); }
    uint8_t* U() { return data.data() + static_cast<size_t>(width) * height; }
    uint8_t* V() { return U() + static_cast<size_t>(ChromaWidth()) * ChromaHeight(); }
    const uint8_t* Y() const { return data.data(); }
    const uint8_t* U() const { return data.data() + static_cast<size_t>(width) * height; }
    const uint8_t* V() const { return U() + static_cast<size_t>(ChromaWidth()) * ChromaHeight(); }

    static size_t SizeFor(int width, int height);
    // Copies a decoded frame in; other pixel formats than 4:2:0 go through swscale (`sws` is a
    // cache owned by the caller, freed with sws_freeContext).
    bool Assign(const AVFrame* frame, SwsContext*& sws);
};
