#pragma once

// A process forked before any thread or application object exists, which forks one child per
// request and waits for it. Each child starts with the program's libraries already loaded and
// initialised: it costs its own work and its ending, not the loading of every library again (the
// play SDK brings 150, about 0.3 s of processor time per process). A child ends through exit(),
// as a program returning from main does, so every atexit handler and static destructor runs.
// Start: the main thread, before any other thread. Run: one caller at a time per server.

#include <sys/types.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class ForkServer
{
public:
    // Run's answer when the child did not end in time (it is killed).
    static constexpr int kTimedOut = -1;

    ForkServer() = default;
    ForkServer(const ForkServer&) = delete;
    ForkServer& operator=(const ForkServer&) = delete;
    // The server ends when its requests end.
    ~ForkServer()
    {
        if (m_request >= 0)
            close(m_request);
        if (m_reply >= 0)
            close(m_reply);
        if (m_server > 0)
            waitpid(m_server, nullptr, 0);
    }

    // `child` runs in each child with the request's text; its result is the child's exit code.
    // heldEnds: the pipe ends this process holds for the servers started before, closed in the
    // new server (they would never see their end); this server's ends are added.
    bool Start(std::function<int(const std::string&)> child, std::vector<int>& heldEnds)
    {
        int requests[2];
        int replies[2];
        if (pipe2(requests, O_CLOEXEC) != 0)
            return false;
        if (pipe2(replies, O_CLOEXEC) != 0) {
            close(requests[0]);
            close(requests[1]);
            return false;
        }
        std::fflush(nullptr);
        m_server = fork();
        if (m_server == 0) {
            close(requests[1]);
            close(replies[0]);
            for (int end : heldEnds)
                close(end);
            Serve(requests[0], replies[1], child);
        }
        close(requests[0]);
        close(replies[1]);
        m_request = requests[1];
        m_reply = replies[0];
        if (m_server < 0) {
            close(m_request);
            close(m_reply);
            m_request = m_reply = -1;
            return false;
        }
        heldEnds.push_back(m_request);
        heldEnds.push_back(m_reply);
        return true;
    }

    // The child's wait status (as waitpid gives it), or kTimedOut.
    int Run(const std::string& request, int wait_ms)
    {
        const int32_t header[2] = {static_cast<int32_t>(request.size()), wait_ms};
        int32_t status = kTimedOut;
        if (!WriteAll(m_request, header, sizeof header) || !WriteAll(m_request, request.data(), request.size()) ||
            !ReadAll(m_reply, &status, sizeof status))
            return kTimedOut;
        return status;
    }

private:
    [[noreturn]] static void Serve(int requests, int replies, const std::function<int(const std::string&)>& child)
    {
        for (;;) {
            int32_t header[2];
            if (!ReadAll(requests, header, sizeof header))
                _exit(0);
            std::string request(static_cast<size_t>(header[0]), '\0');
            if (!ReadAll(requests, request.data(), request.size()))
                _exit(0);
            const pid_t pid = fork();
            if (pid == 0) {
                close(requests);
                close(replies);
                // As a started program whose output nobody reads.
                const int nothing = open("/dev/null", O_WRONLY);
                dup2(nothing, STDOUT_FILENO);
                close(nothing);
                std::exit(child(request));
            }
            const int32_t status = pid < 0 ? kTimedOut : WaitFor(pid, header[1]);
            if (!WriteAll(replies, &status, sizeof status))
                _exit(0);
        }
    }

    static int32_t WaitFor(pid_t pid, int wait_ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return kTimedOut;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return status;
    }

    static bool WriteAll(int fd, const void* data, size_t size)
    {
        const auto* bytes = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t written = write(fd, bytes, size);
            if (written <= 0)
                return false;
            bytes += written;
            size -= static_cast<size_t>(written);
        }
        return true;
    }

    static bool ReadAll(int fd, void* data, size_t size)
    {
        auto* bytes = static_cast<char*>(data);
        while (size > 0) {
            const ssize_t got = read(fd, bytes, size);
            if (got <= 0)
                return false;
            bytes += got;
            size -= static_cast<size_t>(got);
        }
        return true;
    }

    pid_t m_server = -1;
    int m_request = -1;
    int m_reply = -1;
};
