/*
 * Keeps a pool of decoded pictures and counts the uses of each, so that one can be written while
 * others are read. TakeFree and Current add a use under the lock and hand it out as a Lease, whose
 * end gives it back through Release. Entries are allocated one by one, so their addresses hold
 * while the vector grows.
 */
#include "CDecPictureStore.h"

#include <utility>

// Takes over a use its caller has already counted; it must not lock, as it runs with the store's
// lock held.
CDecPictureStore::Lease::Lease(CDecPictureStore* store, Entry* entry)
    : m_store(store)
    , m_entry(entry)
{
}

CDecPictureStore::Lease::Lease(Lease&& other) noexcept
    : m_store(std::exchange(other.m_store, nullptr))
    , m_entry(std::exchange(other.m_entry, nullptr))
{
}

CDecPictureStore::Lease& CDecPictureStore::Lease::operator=(Lease&& other) noexcept
{
    if (this != &other) {
        reset();
        m_store = std::exchange(other.m_store, nullptr);
        m_entry = std::exchange(other.m_entry, nullptr);
    }
    return *this;
}

CDecPictureStore::Lease::~Lease()
{
    reset();
}

// Locks the store through Release, so it must not run under that lock. A second call does nothing.
void CDecPictureStore::Lease::reset()
{
    if (m_entry)
        m_store->Release(m_entry);
    m_store = nullptr;
    m_entry = nullptr;
}

CDecPictureStore::Lease CDecPictureStore::TakeFree()
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const std::unique_ptr<Entry>& entry : m_entries) {
        // An entry without users may still be the current picture, which is kept for repeats. A
        // reused entry keeps its former size and contents.
        if (entry->users == 0 && entry.get() != m_current) {
            ++entry->users;
            return Lease(this, entry.get());
        }
    }
    m_entries.push_back(std::make_unique<Entry>());
    Entry* entry = m_entries.back().get();
    // Sized like the current picture, so that the decoder writes into it in place.
    if (m_current) {
        entry->picture.data.resize(m_current->picture.data.size());
        entry->picture.width = m_current->picture.width;
        entry->picture.height = m_current->picture.height;
    }
    ++entry->users;
    return Lease(this, entry);
}

// Call this while the lease is still held: once it ends, an unpublished picture is free for
// another TakeFree.
void CDecPictureStore::Publish(const Lease& lease)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_current = lease.m_entry;
}

CDecPictureStore::Lease CDecPictureStore::Current()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_current)
        return Lease();
    ++m_current->users;
    return Lease(this, m_current);
}

void CDecPictureStore::CurrentSize(int& width, int& height)
{
    std::lock_guard<std::mutex> lock(m_lock);
    width = m_current ? m_current->picture.width : 0;
    height = m_current ? m_current->picture.height : 0;
}

int CDecPictureStore::count()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<int>(m_entries.size());
}

void CDecPictureStore::Release(Entry* entry)
{
    std::lock_guard<std::mutex> lock(m_lock);
    --entry->users;
}
