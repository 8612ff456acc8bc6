#include "HeapSettings.h"

#include <malloc.h>

namespace {

// Freed memory at the top of the heap, or of a thread's arena, is given back only beyond this
// much. Big loads (userinfo.xml, pictures) take blocks mapped on their own (below), so what stays
// is small blocks, and an arena that held a flood's queues keeps no more than this of them.
constexpr int kTrimThreshold_bytes = 2 * 1024 * 1024;
// Blocks from this size on are mapped on their own and unmapped when freed; fixed, since setting
// the trim threshold ends the C library's own adjustment of both. A thread's arena keeps its freed
// top up to the trim threshold, and a trim gives back only the main heap's top, so what a decoding
// thread took from its arena would stay resident after its stream closed: low enough for the
// pictures (704 x 576 is 600 KB) and a decoder's context and tables (75 KB and more). Those are
// pooled or kept per stream, so mapping costs a stream's start; of a stream's frames only the
// largest key frames are mapped.
constexpr int kMmapThreshold_bytes = 64 * 1024;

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
