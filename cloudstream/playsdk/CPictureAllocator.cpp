#include "CPictureAllocator.h"

#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace {

size_t RoundUp(size_t value, size_t step)
{
    return (value + step - 1) / step * step;
}

bool OnHugePages(size_t bytes)
{
    return bytes >= PictureMemory::kHugeFrom_bytes;
}

} // namespace

void* PictureMemory::Allocate(size_t bytes)
{
    if (!OnHugePages(bytes)) {
        void* data = std::malloc(bytes ? bytes : 1);
        if (!data)
            throw std::bad_alloc();
        return data;
    }
    // Only whole aligned runs of 2 MB can be huge pages: map one step more and trim both ends.
    const size_t mapped = RoundUp(bytes, kHugePage_bytes);
    const size_t reserved = mapped + kHugePage_bytes;
    void* const region = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED)
        throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(region);
    const uintptr_t aligned = RoundUp(start, kHugePage_bytes);
    if (aligned > start)
        munmap(region, aligned - start);
    const uintptr_t end = aligned + mapped;
    if (start + reserved > end)
        munmap(reinterpret_cast<void*>(end), start + reserved - end);
    // Refused where huge pages are off: the picture then lies on ordinary pages.
    madvise(reinterpret_cast<void*>(aligned), mapped, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void PictureMemory::Free(void* data, size_t bytes)
{
    if (!data)
        return;
    if (!OnHugePages(bytes)) {
        std::free(data);
        return;
    }
    munmap(data, RoundUp(bytes, kHugePage_bytes));
}
