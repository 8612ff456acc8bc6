#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>

// A shared-memory segment attached to the X server, for images put without copying them through
// the connection. Used by one renderer's drawing thread.
class XShmSegment
{
public:
    XShmSegment() = default;
    ~XShmSegment();
    XShmSegment(const XShmSegment&) = delete;
    XShmSegment& operator=(const XShmSegment&) = delete;

    // Makes a segment of size_bytes, attached on both sides; false (and nothing held) when the
    // server has no MIT-SHM, is not local, or refuses the segment.
    bool Attach(Display* display, size_t size_bytes);
    void Detach();
    bool attached() const { return m_display != nullptr; }
    XShmSegmentInfo* info() { return &m_info; }
    char* data() const { return m_info.shmaddr; }

private:
    Display* m_display = nullptr;
    XShmSegmentInfo m_info{};
};
