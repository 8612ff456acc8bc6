#include "ChildDescriptors.h"

#include <QProcess>

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// Where the kernel cannot mark them all at once, the descriptors up to this are marked one by one.
constexpr rlim_t kMarkedOneByOne = 65536;
} // namespace

void KeepDescriptorsFromChild(QProcess& process)
{
    // Runs in the child between fork and exec: only calls safe there. Marked to close on exec,
    // not closed, so that the process object's own report of a failed start still reaches it.
    process.setChildProcessModifier([] {
        if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
            return;
        struct rlimit limit = {};
        const rlim_t last = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < kMarkedOneByOne
                                ? limit.rlim_cur
                                : kMarkedOneByOne;
        for (int fd = 3; rlim_t(fd) < last; ++fd) {
            const int flags = ::fcntl(fd, F_GETFD);
            if (flags >= 0)
                ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
        }
    });
}
