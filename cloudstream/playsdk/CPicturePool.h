#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

// A fixed number of equal slots in one block, each holding a copy of some data with its size,
// a time and three integers (picture: width, height; audio: bits, rate, channels). Put fills
// the oldest free slot and appends it to the ready list; Get takes the oldest ready slot. Every
// operation takes the pool's own lock, so the input and audio threads may share it.
class CPicturePool
{
public:
    struct Slot
    {
        int size = 0;
        uint64_t time = 0;
        int value1 = 0;
        int value2 = 0;
        int value3 = 0;
    };

    // Allocates slots of slotBytes each (releasing an earlier block); all free.
    void Create(int slots, int slotBytes);
    // Frees the block; Put fails until the next Create.
    void Release();
    bool created() const;
    int slotBytes() const;

    // False when no slot is free or the data does not fit into one.
    bool Put(const uint8_t* data, int size, const Slot& info);
    // Copies the oldest ready slot into out (capacity bytes); false when none is ready or it
    // does not fit.
    bool Get(uint8_t* out, int capacity, Slot& info);
    // Returns every slot to the free list.
    void Reset();
    int ReadyCount() const;
    int FreeCount() const;

private:
    mutable std::mutex m_lock;
    std::vector<uint8_t> m_block;
    std::vector<Slot> m_slots;
    int m_slotBytes = 0;
    std::deque<int> m_free;
    std::deque<int> m_ready;
};
