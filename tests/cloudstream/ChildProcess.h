#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A program a test starts and ends: a server, a simulator, ffmpeg. Every wait on it has a bound.
// The test runs threads (the SDK's, curl's, FFmpeg's), so the child does nothing but system calls
// between fork and exec: another thread may hold the allocator's or stdio's lock at the fork, and
// a child that waited for it would never run the program.
// Thread: one thread at a time per object. The child gets SIGTERM when the thread that started it
// ends (or the test dies), so start servers from the thread that stops them.
class ChildProcess
{
public:
    static constexpr int kStopWait_ms = 10000;

    // Descriptors the child gets as its standard input, output and error; -1 leaves the test's.
    // The child has no other descriptor of the test.
    struct Streams
    {
        int input = -1;
        int output = -1;
        int error = -1;
    };

    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // arguments[0] names the program, by its path or found on PATH. The child has an empty
    // signal mask and its own process group. False when it could not be started.
    bool Start(const std::vector<std::string>& arguments, Streams streams);
    bool Start(const std::vector<std::string>& arguments) { return Start(arguments, Streams{}); }
    // Waits up to timeout_ms for it to end by itself; true when it has ended.
    bool WaitForExit(int timeout_ms);
    // Ends it with SIGTERM, sent again every half second (a program can miss one that lands just
    // before it goes to sleep); one still running after timeout_ms is killed with its process
    // group, and the test's output says so. Nothing when it is not running.
    void Stop(int timeout_ms = kStopWait_ms);
    // Kills it with its process group at once, and says so in the test's output.
    void Kill(const std::string& why);

    bool Running() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // Its wait status once it ended; -1 when it was killed here or never ran.
    int WaitStatus() const { return m_status; }
    // True when it ended by itself with status 0.
    bool ExitedCleanly() const;

private:
    bool Reap(int timeout_ms);

    pid_t m_pid = -1;
    int m_pidFd = -1;
    int m_status = -1;
    std::string m_name;
};

// One line the program writes to fd (without its newline); empty when nothing came within
// timeout_ms or the descriptor closed first.
std::string ReadLineWithin(int fd, int timeout_ms);

// Standard output and error of a shell command that is given timeout_ms to end; one still running
// then is killed with its children, and the text ends with a line saying so. The exit status
// (as from waitpid) where asked, -1 when it was killed or did not run.
std::string RunCommand(const std::string& command, int timeout_ms, int* status = nullptr);
