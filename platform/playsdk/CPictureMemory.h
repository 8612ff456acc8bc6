#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

struct AVBufferRef;

// Memory for decoded pictures, for the decoders' buffer pools, shared by all ports. A big
// picture (a 4K one is 12 MB) lies on huge pages where the kernel grants them on request: each
// of its first writes then costs one page fault per 2 MB instead of one per 4 kB, which on a
// virtual machine cost a decoder that starts afresh a third of its time, and its motion
// compensation, which reads a page per row, misses the TLB far less. When a decoder ends (a
// port stopped or reopened, a tour changing views) its big pictures stay here, up to a bound,
// for the next one: the kernel would else zero every page of them again, as much work again as
// a tenth of their decoding. Idle, they are the kernel's to take back when memory runs short.
// Smaller pictures, and those that rounding to whole huge pages would inflate by more than an
// eighth, come from the heap, which keeps what was freed by itself.
//
// Threads: any; the pools call Allocate from libavcodec's decoding threads, and buffers return
// from whichever thread lets go of their last picture.
class CPictureMemory
{
public:
    CPictureMemory() = default;
    ~CPictureMemory();
    CPictureMemory(const CPictureMemory&) = delete;
    CPictureMemory& operator=(const CPictureMemory&) = delete;

    // av_buffer_pool_init2's allocator, `memory` being a CPictureMemory that outlives the pool's
    // buffers.
    static AVBufferRef* Allocate(void* memory, size_t size_bytes);

    static constexpr size_t kHugePage_bytes = size_t{2} << 20;
    // What idle pictures may hold: those of one 4K decoder with frame threads.
    static constexpr size_t kMaxIdle_bytes = size_t{128} << 20;

private:
    struct Mapping
    {
        CPictureMemory* owner;
        uint8_t* data;
        size_t mapped_bytes;
    };
    AVBufferRef* Take(size_t size_bytes, size_t mapped_bytes);
    static void Release(void* mapping, uint8_t* data);

    std::mutex m_mutex; // the idle mappings
    std::vector<Mapping*> m_idle;
    size_t m_idle_bytes = 0;
};
