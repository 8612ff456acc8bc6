/*
 * Creates a System V shared-memory segment, maps it here and has the X server map it too; a
 * non-null m_display marks it as attached, so Detach can be called repeatedly.
 */
#include "XShmSegment.h"

#include "XErrorTrap.h"

#include <sys/ipc.h>
#include <sys/shm.h>

XShmSegment::~XShmSegment()
{
    Detach();
}

bool XShmSegment::Attach(Display* display, size_t size_bytes)
{
    Detach();
    if (!XShmQueryExtension(display))
        return false;
    m_info = XShmSegmentInfo{};
    m_info.shmid = shmget(IPC_PRIVATE, size_bytes, IPC_CREAT | 0600);
    if (m_info.shmid < 0)
        return false;
    void* address = shmat(m_info.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(m_info.shmid, IPC_RMID, nullptr);
        return false;
    }
    m_info.shmaddr = static_cast<char*>(address);
    m_info.readOnly = False;
    int error = 0;
    {
        XErrorTrap trap(display);
        XShmAttach(display, &m_info);
        // XShmAttach reports refusal only as a later X error, so the sync is needed. It also
        // ensures the server has attached before the id is removed.
        error = trap.Check();
    }
    // Marked for removal at once: the segment goes when both sides have detached, even after a crash.
    shmctl(m_info.shmid, IPC_RMID, nullptr);
    if (error != 0) {
        shmdt(m_info.shmaddr);
        m_info = XShmSegmentInfo{};
        return false;
    }
    m_display = display;
    return true;
}

void XShmSegment::Detach()
{
    if (!m_display)
        return;
    {
        XErrorTrap trap(m_display);
        XShmDetach(m_display, &m_info);
    }
    shmdt(m_info.shmaddr);
    m_info = XShmSegmentInfo{};
    m_display = nullptr;
}
