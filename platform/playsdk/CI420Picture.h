#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct AVBufferRef;
struct AVFrame;
struct SwsContext;

// A decoded picture in tightly packed I420, the form the display callback hands out. When the
// decoder wrote the picture packed already (see CVideoDecoder), the picture shares the decoder's
// buffer instead of copying it; such a picture is read-only until MakeWritable().
struct CI420Picture
{
    int width = 0;
    int height = 0;
    int64_t pts_ms = 0;

    bool IsEmpty() const { return !m_shared && m_owned.empty(); }
    bool IsShared() const { return m_shared != nullptr; }
    size_t Size() const { return IsEmpty() ? 0 : SizeFor(width, height); }
    int ChromaWidth() const { return (width + 1) / 2; }
    int ChromaHeight() const { return (height + 1) / 2; }
    uint8_t* Y() { return Bytes(); }
    uint8_t* U() { return Bytes() + static_cast<size_t>(width) * height; }
    uint8_t* V() { return U() + static_cast<size_t>(ChromaWidth()) * ChromaHeight(); }
    const uint8_t* Y() const { return Bytes(); }
    const uint8_t* U() const { return Bytes() + static_cast<size_t>(width) * height; }
    const uint8_t* V() const { return U() + static_cast<size_t>(ChromaWidth()) * ChromaHeight(); }

    static size_t SizeFor(int width, int height);
    // Whether a decoded frame's planes already lie packed, one after the other, at the start
    // of its single buffer.
    static bool IsPacked(const AVFrame* frame);
    // Takes a decoded frame: shares its buffer when it is packed, copies it in otherwise. Other
    // pixel formats than 4:2:0 go through swscale (`sws` is a cache owned by the caller, freed
    // with sws_freeContext).
    bool Assign(const AVFrame* frame, SwsContext*& sws);
    // Turns a shared picture into a copy of its own, which may then be written.
    void MakeWritable();

private:
    uint8_t* Bytes() const;

    std::vector<uint8_t> m_owned;
    std::shared_ptr<AVBufferRef> m_shared;
};
