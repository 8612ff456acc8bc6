#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A duplicate of an RTMP connection's socket, by which other threads end what the library is
// doing on it: a close of the stream ends a blocked read at once, and the watch ends a read or a
// set-up that runs past the bound it was given (a server that trickles a message, or sends bytes
// that never make one, keeps each of the library's reads alive for ever). The descriptor stays
// valid while any holder has it, even after the library closed its own.
//
// Threads: the unit's receive thread arms, disarms and polls it; any thread shuts it down.
class RtmpWatchedSocket
{
public:
    using Clock = std::chrono::steady_clock;

    explicit RtmpWatchedSocket(int socket);
    ~RtmpWatchedSocket();
    RtmpWatchedSocket(const RtmpWatchedSocket&) = delete;
    RtmpWatchedSocket& operator=(const RtmpWatchedSocket&) = delete;

    // The duplicate, -1 when none could be made (nothing can then be ended).
    int Descriptor() const { return m_nFd; }
    // What the library does from now on must end within bound; Disarm when it has.
    void Arm(std::chrono::milliseconds bound);
    void Disarm();
    // The last bound armed ran out and the socket was shut down for it.
    bool Expired() const { return m_bExpired; }
    // Sends from now on take the room there is and never wait: for the last words on a
    // connection being closed.
    void StopWaitingToSend();
    // For a close: sends never wait from now on, a blocked read returns, and so does a send
    // already waiting (it was armed: the socket is shut down both ways then).
    void EndWaits();
    // The watch: shuts the socket down both ways when the armed bound has run out by now.
    void ShutDownIfPast(Clock::time_point now);

private:
    const int m_nFd;
    std::atomic<Clock::rep> m_deadline{0}; // Clock ticks since its epoch, 0 disarmed
    std::atomic<bool> m_bExpired{false};
};

// Shuts down the watched sockets whose bound has run out, on a thread of its own that runs while
// any socket is watched. Made and ended by the registry, which hands it to its units.
//
// Threads: any thread watches; the destructor on the owner's.
class RtmpSocketWatch
{
public:
    // How much later than its bound a socket may be shut down.
    static constexpr std::chrono::milliseconds kTick{100};

    RtmpSocketWatch() = default;
    ~RtmpSocketWatch();
    RtmpSocketWatch(const RtmpSocketWatch&) = delete;
    RtmpSocketWatch& operator=(const RtmpSocketWatch&) = delete;

    // Watches socket until it is dropped by every other holder; false when no thread could be
    // made to watch it.
    bool Watch(const std::shared_ptr<RtmpWatchedSocket>& socket);

private:
    void Run();

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::weak_ptr<RtmpWatchedSocket>> m_sockets; // under m_lock
    bool m_bStop = false;                                     // under m_lock
    std::thread m_thread;                                     // started under m_lock
};
