/*
 * Redirects X errors into the innermost trap of the current thread: one process-wide handler looks
 * at a thread-local pointer, and nested traps restore the outer one, so they must end in reverse
 * order.
 */
#include "XErrorTrap.h"

#include <mutex>

namespace {

using XErrorHandlerFn = int (*)(Display*, XErrorEvent*);

XErrorHandlerFn g_previousHandler = nullptr;
thread_local int* t_trapped = nullptr;

int TrapHandler(Display* display, XErrorEvent* event)
{
    if (t_trapped) {
        if (*t_trapped == 0)
            *t_trapped = event->error_code;
        return 0;
    }
    return g_previousHandler ? g_previousHandler(display, event) : 0;
}

void InstallOnce()
{
    static std::once_flag installed;
    std::call_once(installed, [] { g_previousHandler = XSetErrorHandler(TrapHandler); });
}

} // namespace

XErrorTrap::XErrorTrap(Display* display)
    : m_display(display)
    , m_outer(t_trapped)
{
    InstallOnce();
    t_trapped = &m_error;
}

XErrorTrap::~XErrorTrap()
{
    // Errors arrive asynchronously; syncing first credits late ones to this trap.
    XSync(m_display, False);
    t_trapped = m_outer;
}

int XErrorTrap::Check()
{
    XSync(m_display, False);
    return m_error;
}
