#pragma once

#include <atomic>
#include <mutex>

// Holds the one instance of a class that start-up creates and tests may release and create
// again. The first Get makes it under a lock, so two threads racing to the first use still share
// one instance; later calls read it without the lock. Release and Replace are start-up, exit and
// test steps: nobody may still use the old instance when they run. Constant-initialised, so a
// slot at namespace scope is ready before any static constructor asks for it.
template <typename T>
class CInstanceSlot
{
public:
    constexpr CInstanceSlot() = default;
    CInstanceSlot(const CInstanceSlot&) = delete;
    CInstanceSlot& operator=(const CInstanceSlot&) = delete;

    // The instance; `make` creates it when there is none.
    template <typename Make>
    T* Get(Make make)
    {
        T* instance = m_instance.load(std::memory_order_acquire);
        if (instance)
            return instance;
        std::lock_guard<std::mutex> lock(m_mutex);
        instance = m_instance.load(std::memory_order_relaxed);
        if (!instance) {
            instance = make();
            m_instance.store(instance, std::memory_order_release);
        }
        return instance;
    }

    // Puts `instance` (or none) in place and hands back the one it replaces, for the caller to
    // delete.
    T* Replace(T* instance)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_instance.exchange(instance, std::memory_order_acq_rel);
    }

private:
    std::mutex m_mutex;
    std::atomic<T*> m_instance{nullptr};
};
