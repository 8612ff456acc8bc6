#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

// 1 KB of a queued compressed frame.
struct CMemBlock
{
    static constexpr int kBytes = 1024;
    uint8_t data[kBytes] = {};
    int used = 0;
};

// Recycles blocks so that queueing does not allocate once warm; keeps at most kMaxKept free
// blocks. Any thread (own lock).
class CMemBlockPool
{
public:
    static constexpr size_t kMaxKept = 2000;

    CMemBlockPool() = default;
    CMemBlockPool(const CMemBlockPool&) = delete;
    CMemBlockPool& operator=(const CMemBlockPool&) = delete;
    ~CMemBlockPool();

    CMemBlock* Take();
    // Keeps the block for reuse, or deletes it when the pool is full.
    void Give(CMemBlock* block);
    size_t freeCount() const;

private:
    mutable std::mutex m_lock;
    std::vector<CMemBlock*> m_free;
};
