#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct AVFrame;
struct SwsContext;

// A decoded picture in I420, each plane tightly packed (rows of exactly its width), in the form
// the display callback hands out: Y, then U, then V in one block. When the decoder wrote the
// picture so (see CVideoDecoder), the picture shares the decoder's buffers instead of copying
// them; such a picture is read-only until MakeWritable(). A shared picture whose decoder wrote
// luma rows beyond the shown ones, where the U plane belongs in the block, keeps its U plane
// apart and becomes one block only for UsePacked.
//
// Threads: one thread owns a picture; the plane accessors may be read from another thread
// under the owner's lock, also during UsePacked, which writes outside every plane.
struct CI420Picture
{
    int width = 0;
    int height = 0;
    int64_t pts_ms = 0;

    bool IsEmpty() const { return !m_frame && m_owned.empty(); }
    bool IsShared() const { return m_frame != nullptr; }
    size_t Size() const { return IsEmpty() ? 0 : SizeFor(width, height); }
    int ChromaWidth() const { return (width + 1) / 2; }
    int ChromaHeight() const { return (height + 1) / 2; }
    uint8_t* Y() { return Plane(0); }
    uint8_t* U() { return Plane(1); }
    uint8_t* V() { return Plane(2); }
    const uint8_t* Y() const { return Plane(0); }
    const uint8_t* U() const { return Plane(1); }
    const uint8_t* V() const { return Plane(2); }

    static size_t SizeFor(int width, int height);
    // Whether a decoded frame's planes already lie packed, one after the other, at the start
    // of its single buffer.
    static bool IsPacked(const AVFrame* frame);
    // Whether a decoded frame, its bottom crop not yet applied, lies as CVideoDecoder writes
    // pictures with decoded rows beyond the shown ones: luma and V where the packed block has
    // them, the rows beyond between them, the U plane in a buffer of its own.
    static bool IsPackedButU(const AVFrame* frame);
    // Takes a decoded frame (cropped, or bottom-cropped as IsPackedButU describes): shares its
    // buffers when it is packed or packed but U, copies it in otherwise. Other pixel formats
    // than 4:2:0 go through swscale (`sws` is a cache owned by the caller, freed with
    // sws_freeContext).
    bool Assign(const AVFrame* frame, SwsContext*& sws);
    // Turns a shared picture into a copy of its own, which may then be written.
    void MakeWritable();
    // A shared picture gives the decoder's buffers back, for its next pictures, and is empty
    // after; a copy stays as it is, so the next Assign reuses its memory.
    void ReleaseShared();
    // Calls `use` with the picture as one packed block of Size() bytes, valid during the call.
    // A picture packed but U gets its U plane copied into the block for the call, over the
    // luma rows decoded beyond the shown ones, which are put back afterwards: the decoder
    // still predicts from them. Only a decoder that is not decoding meanwhile, on the calling
    // thread, may have handed out such a picture.
    void UsePacked(const std::function<void(const uint8_t* data)>& use);

private:
    uint8_t* Plane(int index) const;

    std::vector<uint8_t> m_owned;
    std::shared_ptr<AVFrame> m_frame;
    // Bytes of luma rows decoded beyond the shown ones, where U belongs in the block; 0 when
    // the planes lie packed already.
    size_t m_hiddenRows_bytes = 0;
    std::vector<uint8_t> m_hiddenRowsSaved;
};
