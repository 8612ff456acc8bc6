/*
 * Starts a program by fork and exec, waits for its end against a deadline, and ends it by signal
 * if need be. A positive m_pid means there is a child still to be collected; Reap and Kill collect
 * it, close the pidfd and reset both, so a later Stop or the destructor finds nothing to do.
 * Whatever allocates memory, such as the path search and the argument array, comes before the
 * fork. RunCommand puts a shell on top of this and reads its output through a pipe, with one
 * deadline for both output and exit.
 */
#include "ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kTermRepeat_ms = 500;
constexpr size_t kNameLength = 160;

using Clock = std::chrono::steady_clock;

// Never below 0, because poll takes a negative timeout as wait forever.
int Remaining_ms(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<decltype(left)>(left, 0));
}

// The program's path: as given when it has a slash, else the first executable on PATH. Found
// here, before the fork, as the child may only make system calls.
std::string Located(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return program;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    // For "/a:/b" end is 2, then start is 3 and end 5, the length, as min replaces npos; start 6
    // ends the loop. The <= lets a last empty entry be looked at too.
    for (size_t start = 0; start <= folders.size();) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

std::string Described(const std::vector<std::string>& arguments)
{
    std::string text;
    for (const std::string& argument : arguments)
        text += (text.empty() ? "" : " ") + argument;
    return text.size() > kNameLength ? text.substr(0, kNameLength) + "..." : text;
}

} // namespace

ChildProcess::~ChildProcess()
{
    Stop();
}

bool ChildProcess::Start(const std::vector<std::string>& arguments, Streams streams)
{
    // A second start would overwrite m_pid, and the first child could no longer be stopped or
    // collected.
    if (Running() || arguments.empty())
        return false;
    const std::string program = Located(arguments[0]);
    if (program.empty())
        return false;
    // The array borrows the strings' memory, so arguments must stay unchanged until exec.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    m_name = Described(arguments);
    m_status = -1;
    // Taken before the fork for the child to compare: if the parent died before prctl took effect,
    // no death signal would come, and getppid already names another process.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // System calls only from here to exec (see the header).
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127); // the test ended before the line above
        // With its own group, Kill can reach the program's children through -m_pid without hitting
        // the test.
        setpgid(0, 0);
        // A signal mask survives exec. A SIGTERM blocked in the starting thread would stay blocked
        // in the program, and Stop could end it only by killing.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (streams.input >= 0)
            dup2(streams.input, STDIN_FILENO);
        if (streams.output >= 0)
            dup2(streams.output, STDOUT_FILENO);
        if (streams.error >= 0)
            dup2(streams.error, STDERR_FILENO);
        // Descriptors 0 to 2 are in place by now. An inherited pipe end above them would keep that
        // pipe's reader from seeing its end.
        close_range(STDERR_FILENO + 1, ~0U, 0);
        execv(program.c_str(), argv.data());
        // A failed exec shows up only as exit status 127; Start has returned true in the parent
        // all the same.
        _exit(127);
    }
    if (pid < 0)
        return false;
    // Also here: a kill of the group may come before the child ran its own setpgid.
    setpgid(pid, pid);
    m_pid = pid;
    // Through syscall: Debian 12's <sys/pidfd.h> lacks C linkage.
    m_pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    return true;
}

bool ChildProcess::Reap(int timeout_ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    // waitpid comes before the look at the clock, so a timeout of 0 still collects a child that
    // has already ended.
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(m_pid, &status, WNOHANG);
        // ECHILD means that the child was collected elsewhere; it is over, but its status is lost
        // and stays -1.
        if (ended == m_pid || (ended < 0 && errno == ECHILD)) {
            m_status = ended == m_pid ? status : -1;
            m_pid = -1;
            if (m_pidFd >= 0)
                close(m_pidFd);
            m_pidFd = -1;
            return true;
        }
        const int left_ms = Remaining_ms(deadline);
        if (left_ms == 0)
            return false;
        // A pidfd turns readable when the process ends, which wakes poll at once. Without one, the
        // loop looks again every 10 ms at most. Either way the next waitpid decides.
        if (m_pidFd >= 0) {
            pollfd ending{m_pidFd, POLLIN, 0};
            poll(&ending, 1, left_ms);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left_ms, 10)));
        }
    }
}

bool ChildProcess::WaitForExit(int timeout_ms)
{
    return !Running() || Reap(timeout_ms);
}

void ChildProcess::Stop(int timeout_ms)
{
    if (!Running())
        return;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    // The signal goes out at least once, even with a timeout of 0. With 10000 ms and waits of 500
    // ms it is sent about 20 times.
    do {
        kill(m_pid, SIGTERM);
        if (Reap(std::min(kTermRepeat_ms, Remaining_ms(deadline))))
            return;
    } while (Remaining_ms(deadline) > 0);
    Kill("did not end within " + std::to_string(timeout_ms) + " ms of SIGTERM");
}

void ChildProcess::Kill(const std::string& why)
{
    if (!Running())
        return;
    std::fprintf(stderr, "[harness] killed %s (pid %d): %s\n", m_name.c_str(), int(m_pid), why.c_str());
    std::fflush(stderr);
    // The group must be signalled before waitpid, while the uncollected child still reserves its
    // pid. The second kill covers a child that is not in a group of its own.
    kill(-m_pid, SIGKILL);
    kill(m_pid, SIGKILL);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    m_status = -1;
    if (m_pidFd >= 0)
        close(m_pidFd);
    m_pidFd = -1;
}

bool ChildProcess::ExitedCleanly() const
{
    return !Running() && m_status != -1 && WIFEXITED(m_status) && WEXITSTATUS(m_status) == 0;
}

std::string ReadLineWithin(int fd, int timeout_ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string line;
    for (;;) {
        pollfd readable{fd, POLLIN, 0};
        if (poll(&readable, 1, Remaining_ms(deadline)) <= 0)
            return {};
        char c = 0;
        // Reading single bytes leaves what follows the newline in the descriptor for the next
        // call. A line cut short by the deadline or the end is dropped.
        if (read(fd, &c, 1) != 1)
            return {};
        if (c == '\n')
            return line;
        line += c;
    }
}

std::string RunCommand(const std::string& command, int timeout_ms, int* status)
{
    if (status)
        *status = -1;
    int output[2] = {-1, -1};
    // A command that reads its standard input gets end of file at once instead of waiting on the
    // test's. Close-on-exec keeps these descriptors out of programs that other threads start
    // meanwhile.
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nothing < 0 || pipe2(output, O_CLOEXEC) != 0) {
        if (nothing >= 0)
            close(nothing);
        return "cannot run: " + command;
    }
    ChildProcess shell;
    const bool started = shell.Start({"/bin/sh", "-c", command}, {nothing, output[1], output[1]});
    close(nothing);
    // The read loop sees end of file only when no write end is left open, the one here included.
    close(output[1]);
    std::string text;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    char buffer[4096];
    pollfd readable{output[0], POLLIN, 0};
    while (started && poll(&readable, 1, Remaining_ms(deadline)) > 0) {
        const ssize_t got = read(output[0], buffer, sizeof(buffer));
        if (got <= 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    close(output[0]);
    if (!started)
        return "cannot run: " + command;
    // Only the time that reading left over is granted. If that is 0, a shell that has already
    // ended is still collected and keeps its status.
    if (!shell.WaitForExit(Remaining_ms(deadline))) {
        const std::string why = "still running after " + std::to_string(timeout_ms) + " ms";
        shell.Kill(why);
        return text + "\n[harness] " + why + ", killed: " + command + "\n";
    }
    if (status)
        *status = shell.WaitStatus();
    return text;
}
