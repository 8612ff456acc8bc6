/*
 * Keeps released blocks on a last-in, first-out free list and turns to the heap when it is empty
 * or full; new and delete run outside the lock.
 */
#include "CMemBlock.h"

CMemBlockPool::~CMemBlockPool()
{
    for (CMemBlock* block : m_free)
        delete block;
}

CMemBlock* CMemBlockPool::Take()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_free.empty()) {
            // Neither Take nor Give resets a block, so a recycled one still carries its old bytes
            // and used count.
            CMemBlock* block = m_free.back();
            m_free.pop_back();
            return block;
        }
    }
    return new CMemBlock;
}

void CMemBlockPool::Give(CMemBlock* block)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_free.size() < kMaxKept) {
            m_free.push_back(block);
            return;
        }
    }
    delete block;
}

size_t CMemBlockPool::freeCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_free.size();
}
