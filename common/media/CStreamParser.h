#pragma once

#include "NyMediaFrame.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Cuts the byte stream of InputData into frames of the stream format. Bytes may arrive in any
// chunking; anything that is not a plausible frame header is skipped up to the next "NYFR", so
// garbage costs time but never a wrong-sized read. A header whose claimed payload holds another
// plausible header is taken for garbage too: a damaged length field must not swallow the good
// frames behind it.
class CStreamParser
{
public:
    static constexpr uint32_t kMaxPayload_bytes = 8u * 1024 * 1024;
    static constexpr uint32_t kMaxSide_px = 8192;

    void Push(const uint8_t* data, size_t length);
    // Takes the next complete frame; false when more bytes are needed.
    bool Next(NyMediaFrame& frame);
    size_t PendingBytes() const { return m_buffer.size() - m_readPos; }
    void Clear();
    // A header is plausible when its magic, codec/type pair and sizes are within bounds.
    static bool IsPlausibleHeader(const void* header);

private:
    // Position of the next plausible header in [from, to), or `to` when there is none.
    size_t FindHeader(size_t from, size_t to) const;
    void Compact();

    std::vector<uint8_t> m_buffer;
    size_t m_readPos = 0;
    size_t m_checkedUpTo = 0; // payload bytes of the header at m_readPos already searched
};
