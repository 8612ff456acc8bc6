#pragma once

#include "CPictureAllocator.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The decoded pictures of one decode graph. A decoding thread takes a free picture and writes
// into it alone, then publishes it as the current picture (the one repeated while paused and
// handed out by LockAndGetBuffer). A picture that is current or in use (being delivered, or
// held by a caller) is never written, so pictures are delivered with no lock held and two
// threads may deliver pictures of one graph at once. Any thread.
class CDecPictureStore
{
public:
    struct Picture
    {
        PictureBuffer data; // I420, width x height x 3 / 2 bytes
        int width = 0;
        int height = 0;
    };

private:
    struct Entry
    {
        Picture picture;
        int users = 0; // under the store's lock
    };

public:
    // One use of a picture: the picture cannot be taken for writing until every use has ended.
    class Lease
    {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&& other) noexcept;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease();

        void reset();
        explicit operator bool() const { return m_entry != nullptr; }
        Picture* operator->() const { return &m_entry->picture; }
        Picture& operator*() const { return m_entry->picture; }

    private:
        friend class CDecPictureStore;
        Lease(CDecPictureStore* store, Entry* entry);
        CDecPictureStore* m_store = nullptr;
        Entry* m_entry = nullptr;
    };

    CDecPictureStore() = default;
    CDecPictureStore(const CDecPictureStore&) = delete;
    CDecPictureStore& operator=(const CDecPictureStore&) = delete;

    // A picture that is neither current nor in use, for writing; a new one when none is free.
    Lease TakeFree();
    // The leased picture becomes the current one.
    void Publish(const Lease& lease);
    // A use of the current picture; empty before the first picture.
    Lease Current();
    // Size of the current picture, 0 x 0 before the first one.
    void CurrentSize(int& width, int& height);
    // Pictures kept, current and in use included.
    int count();

private:
    void Release(Entry* entry);

    std::mutex m_lock;
    std::vector<std::unique_ptr<Entry>> m_entries;
    Entry* m_current = nullptr;
};
