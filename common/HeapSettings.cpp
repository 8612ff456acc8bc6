#include "HeapSettings.h"

#include <malloc.h>

namespace {

// Freed memory at the heap top is given back only beyond this much.
constexpr int kTrimThreshold_bytes = 32 * 1024 * 1024;
// Blocks from this size on are mapped on their own; fixed, since setting the trim threshold
// ends the C library's own adjustment of both.
constexpr int kMmapThreshold_bytes = 4 * 1024 * 1024;

} // namespace

void KeepFreedHeapMemory()
{
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold_bytes);
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold_bytes);
}

void GiveBackFreedHeapMemory()
{
    malloc_trim(0);
}
