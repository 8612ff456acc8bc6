#include "CPictureMemory.h"

extern "C" {
#include <libavutil/buffer.h>
}

#include <algorithm>

#include <sys/mman.h>

namespace {

// Rounding up to whole huge pages may add at most this part of a picture.
constexpr size_t kMaxRoundingShare = 8;

size_t RoundUp(size_t value, size_t step)
{
    return (value + step - 1) / step * step;
}

// A run of `mapped_bytes` that starts on a huge-page boundary, as only whole aligned runs of
// 2 MB can be huge pages; null when the kernel has no room.
uint8_t* MapAligned(size_t mapped_bytes)
{
    const size_t step = CPictureMemory::kHugePage_bytes;
    const size_t reserved_bytes = mapped_bytes + step;
    void* const region = mmap(nullptr, reserved_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(region);
    const uintptr_t aligned = RoundUp(start, step);
    if (aligned > start)
        munmap(region, aligned - start);
    const uintptr_t end = aligned + mapped_bytes;
    if (start + reserved_bytes > end)
        munmap(reinterpret_cast<void*>(end), start + reserved_bytes - end);
    uint8_t* const data = reinterpret_cast<uint8_t*>(aligned);
    // Refused where huge pages are off: the picture then lies on ordinary pages.
    madvise(data, mapped_bytes, MADV_HUGEPAGE);
    return data;
}

} // namespace

CPictureMemory::~CPictureMemory()
{
    for (Mapping* mapping : m_idle) {
        munmap(mapping->data, mapping->mapped_bytes);
        delete mapping;
    }
}

AVBufferRef* CPictureMemory::Allocate(void* memory, size_t size_bytes)
{
    const size_t mapped_bytes = RoundUp(size_bytes, kHugePage_bytes);
    if (size_bytes < kHugePage_bytes || (mapped_bytes - size_bytes) * kMaxRoundingShare > size_bytes)
        return av_buffer_alloc(size_bytes);
    return static_cast<CPictureMemory*>(memory)->Take(size_bytes, mapped_bytes);
}

AVBufferRef* CPictureMemory::Take(size_t size_bytes, size_t mapped_bytes)
{
    Mapping* mapping = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = std::find_if(m_idle.begin(), m_idle.end(),
                                        [&](const Mapping* idle) { return idle->mapped_bytes == mapped_bytes; });
        if (found != m_idle.end()) {
            mapping = *found;
            m_idle.erase(found);
            m_idle_bytes -= mapped_bytes;
        }
    }
    if (!mapping) {
        uint8_t* const data = MapAligned(mapped_bytes);
        if (!data)
            return av_buffer_alloc(size_bytes);
        mapping = new Mapping{this, data, mapped_bytes};
    }
    AVBufferRef* const buffer = av_buffer_create(mapping->data, size_bytes, &Release, mapping, 0);
    if (!buffer)
        Release(mapping, mapping->data);
    return buffer;
}

void CPictureMemory::Release(void* opaque, uint8_t*)
{
    auto* const mapping = static_cast<Mapping*>(opaque);
    CPictureMemory* const owner = mapping->owner;
    {
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        if (owner->m_idle_bytes + mapping->mapped_bytes <= kMaxIdle_bytes) {
            // Kept as it is while memory suffices; taken back, it reads as zeros again.
            madvise(mapping->data, mapping->mapped_bytes, MADV_FREE);
            owner->m_idle.push_back(mapping);
            owner->m_idle_bytes += mapping->mapped_bytes;
            return;
        }
    }
    munmap(mapping->data, mapping->mapped_bytes);
    delete mapping;
}
