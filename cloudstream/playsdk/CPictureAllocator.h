#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Memory for the pictures handed out. A picture of a megabyte or more lies on huge pages where
// the kernel grants them on request (rounded up to whole 2 MB pages; a 720p picture takes 2 MB
// for its 1.4): copying a 720p picture out writes 340 ordinary pages, and on a virtual machine
// whose kernel entries flush the TLB each such page costs a page walk of its own. Smaller
// pictures come from the heap. Any thread.
namespace PictureMemory {
constexpr size_t kHugePage_bytes = size_t{2} << 20;
// From this size on a picture is put on huge pages (rounded up to whole ones).
constexpr size_t kHugeFrom_bytes = size_t{1} << 20;
void* Allocate(size_t bytes);
void Free(void* data, size_t bytes);
} // namespace PictureMemory

template <typename T>
struct CPictureAllocator
{
    using value_type = T;
    CPictureAllocator() = default;
    template <typename U>
    CPictureAllocator(const CPictureAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t count) { return static_cast<T*>(PictureMemory::Allocate(count * sizeof(T))); }
    void deallocate(T* data, size_t count) noexcept { PictureMemory::Free(data, count * sizeof(T)); }
    template <typename U>
    bool operator==(const CPictureAllocator<U>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!=(const CPictureAllocator<U>&) const noexcept
    {
        return false;
    }
};

// The bytes of one I420 picture.
using PictureBuffer = std::vector<uint8_t, CPictureAllocator<uint8_t>>;
