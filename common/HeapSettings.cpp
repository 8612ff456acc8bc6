#include "HeapSettings.h"

#include <malloc.h>

namespace {

// Freed memory at the top of the heap, or of a thread's arena, is given back beyond this much.
// Large loads take blocks mapped on their own (below), so what stays is small blocks.
constexpr int kTrimThreshold_bytes = 2 * 1024 * 1024;
// Blocks from this size on are mapped on their own and unmapped when freed. Set explicitly, since
// setting the trim threshold ends the C library's own adjustment of both. A trim gives back the
// free top of the main heap only, so what a decoding thread took from its arena would stay after
// its stream closed: this is low enough for pictures (704 x 576 is 600 KB) and a decoder's
// context and tables (75 KB and more). Those are pooled or kept per stream, so mapping costs a
// stream's start; of a stream's frames only the largest key frames are mapped.
constexpr int kMmapThreshold_bytes = 64 * 1024;

} // namespace

void LimitFreedHeapMemoryKept()
{
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold_bytes);
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold_bytes);
}

void GiveBackFreedHeapMemory()
{
    malloc_trim(0);
}
