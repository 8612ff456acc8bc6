/*
 * Moves slot numbers between a free and a ready queue while the bytes stay put in one block, slot
 * i starting at i * m_slotBytes. Put copies data in and queues the number as ready, Get copies it
 * out and frees the number, so a slot is in one of the two queues whenever the lock is free.
 * Create has to come first: without it no slot is free and Put returns false.
 */
#include "CPicturePool.h"

#include <cstring>

void CPicturePool::Create(int slots, int slotBytes)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_block.assign(static_cast<size_t>(slots) * static_cast<size_t>(slotBytes), 0);
    m_slots.assign(static_cast<size_t>(slots), Slot());
    m_slotBytes = slotBytes;
    m_free.clear();
    m_ready.clear();
    for (int i = 0; i < slots; ++i)
        m_free.push_back(i);
}

void CPicturePool::Release()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(m_block);
    m_slots.clear();
    m_slotBytes = 0;
    m_free.clear();
    m_ready.clear();
}

bool CPicturePool::created() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return !m_slots.empty();
}

int CPicturePool::slotBytes() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_slotBytes;
}

bool CPicturePool::Put(const uint8_t* data, int size, const Slot& info)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_free.empty() || size < 0 || size > m_slotBytes)
        return false;
    const int index = m_free.front();
    m_free.pop_front();
    if (size > 0)
        std::memcpy(m_block.data() + static_cast<size_t>(index) * static_cast<size_t>(m_slotBytes), data,
                    static_cast<size_t>(size));
    m_slots[static_cast<size_t>(index)] = info;
    // The size argument overrides whatever info.size held, because Get copies by this field.
    m_slots[static_cast<size_t>(index)].size = size;
    m_ready.push_back(index);
    return true;
}

bool CPicturePool::Get(uint8_t* out, int capacity, Slot& info)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_ready.empty())
        return false;
    const int index = m_ready.front();
    const Slot& slot = m_slots[static_cast<size_t>(index)];
    // A slot too big for out stays at the front, so a later call with more capacity can still take
    // it.
    if (slot.size > capacity)
        return false;
    if (slot.size > 0)
        std::memcpy(out, m_block.data() + static_cast<size_t>(index) * static_cast<size_t>(m_slotBytes),
                    static_cast<size_t>(slot.size));
    info = slot;
    m_ready.pop_front();
    m_free.push_back(index);
    return true;
}

void CPicturePool::Reset()
{
    std::lock_guard<std::mutex> lock(m_lock);
    while (!m_ready.empty()) {
        m_free.push_back(m_ready.front());
        m_ready.pop_front();
    }
}

int CPicturePool::ReadyCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<int>(m_ready.size());
}

int CPicturePool::FreeCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<int>(m_free.size());
}
