#include "PictureBuffer.h"

extern "C" {
#include <libavutil/buffer.h>
}

#include <cstdint>

#include <sys/mman.h>

namespace {

constexpr size_t kHugePage_bytes = size_t{2} << 20;
// Rounding up to whole huge pages may add at most this part of a picture.
constexpr size_t kMaxRoundingShare = 8;

size_t RoundUp(size_t value, size_t step)
{
    return (value + step - 1) / step * step;
}

void Unmap(void* mapped_bytes, uint8_t* data)
{
    munmap(data, reinterpret_cast<size_t>(mapped_bytes));
}

} // namespace

AVBufferRef* AllocatePictureBuffer(size_t size_bytes)
{
    const size_t mapped_bytes = RoundUp(size_bytes, kHugePage_bytes);
    if (size_bytes < kHugePage_bytes || (mapped_bytes - size_bytes) * kMaxRoundingShare > size_bytes)
        return av_buffer_alloc(size_bytes);
    // A huge page more than needed, to cut a run out of it that starts on a huge-page boundary:
    // only whole aligned 2 MB runs can be huge pages.
    const size_t reserved_bytes = mapped_bytes + kHugePage_bytes;
    void* const region = mmap(nullptr, reserved_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED)
        return av_buffer_alloc(size_bytes);
    const uintptr_t start = reinterpret_cast<uintptr_t>(region);
    const uintptr_t aligned = RoundUp(start, kHugePage_bytes);
    if (aligned > start)
        munmap(region, aligned - start);
    const uintptr_t end = aligned + mapped_bytes;
    if (start + reserved_bytes > end)
        munmap(reinterpret_cast<void*>(end), start + reserved_bytes - end);
    uint8_t* const data = reinterpret_cast<uint8_t*>(aligned);
    // Refused where huge pages are off: the picture then lies on ordinary pages.
    madvise(data, mapped_bytes, MADV_HUGEPAGE);
    AVBufferRef* const buffer = av_buffer_create(data, size_bytes, &Unmap, reinterpret_cast<void*>(mapped_bytes), 0);
    if (!buffer)
        munmap(data, mapped_bytes);
    return buffer;
}
