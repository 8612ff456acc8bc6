/*
 * Runs the client end of a framed connection. Open connects, waits for the greeting and starts a
 * reader thread, which from then on does the receiving. Request registers where its answer goes,
 * sends, and sleeps until the reader has matched the sequence number, the link ends or the time
 * runs out. Other messages go to the event handler on the reader thread, which also sends
 * keep-alive pings and judges silence. The link and its reader share one State, which lives until
 * both have let go of it.
 */
#include "SimLink.h"

#include "LoopbackSocket.h"
#include "SimFields.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Rounded up: a wait cut short of its deadline by the rounding would only spin.
int MillisecondsUntil(Clock::time_point deadline)
{
    // A deadline already past must give 0, since poll takes a negative timeout as a wait without
    // end.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

} // namespace

struct SimLink::State
{
    int fd = -1;
    LoopbackEndpoint endpoint;
    std::string nonce;
    SimLink::Options options;
    SimMessageReader reader;

    // Keeps the bytes of one message together when callers and the reader send at once. It is
    // separate from mutex, so a send that blocks does not stop callers from checking the link's
    // state.
    std::mutex send_mutex;
    // Requests and pings draw from the same counter, so the answer to a ping does not match a
    // waiting request.
    std::atomic<uint32_t> next_sequence{1};

    std::mutex mutex; // guards everything below
    std::condition_variable answered;
    // The pointers belong to callers blocked in Request, which removes its entry before it
    // returns.
    std::map<uint32_t, SimMessage*> pending; // sequence -> where its answer goes
    // Holds a sequence from the arrival of its answer until Request picks it up.
    std::map<uint32_t, bool> done;
    bool open = true;
    bool closing = false;
    EventHandler on_event;
    LostHandler on_lost;
    std::thread thread;

    ~State()
    {
        if (fd >= 0)
            close(fd);
    }

    bool SendAll(const std::string& bytes)
    {
        std::lock_guard<std::mutex> lock(send_mutex);
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                if (n < 0 && errno == EINTR)
                    continue;
                shutdown(fd, SHUT_RDWR); // the reader notices and reports the loss
                return false;
            }
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    // Runs on the reader thread. Answers go to the waiting caller, and one without an entry in
    // pending, such as a ping's or one that came too late, is dropped. Ping requests are answered
    // here, and the rest goes to the event handler.
    void Deliver(SimMessage& message)
    {
        if (message.kind == NY_SIM_ANSWER) {
            std::lock_guard<std::mutex> lock(mutex);
            const auto it = pending.find(message.sequence);
            if (it != pending.end()) {
                *it->second = std::move(message);
                // Must come before the erase, which destroys the entry that it->first refers to.
                done[it->first] = true;
                pending.erase(it);
                answered.notify_all();
            }
            return;
        }
        if (message.kind == NY_SIM_REQUEST && message.command == NY_SIM_PING) {
            SimMessage answer;
            answer.command = NY_SIM_PING;
            answer.kind = NY_SIM_ANSWER;
            answer.sequence = message.sequence;
            SendAll(EncodeSimMessage(answer));
            return;
        }
        EventHandler handler;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (closing)
                return;
            // The handler is copied and called without the lock, so it may call SetHandlers or
            // Close. It should not call Request: the thread that would read the answer would be
            // the one waiting for it, until the timeout.
            handler = on_event;
        }
        if (handler)
            handler(message);
    }

    // Whether bytes wait to be read, without waiting for any.
    bool Readable() const
    {
        pollfd probe{fd, POLLIN, 0};
        return poll(&probe, 1, 0) > 0;
    }

    void Run()
    {
        char buffer[64 * 1024];
        // Silence is counted from the first keep-alive sent after the peer last spoke, so only
        // the peer's own delay counts: the time this thread spends in a handler or waiting for a
        // processor on a loaded machine, when no ping goes out, is not the peer's silence.
        std::optional<Clock::time_point> asked_since;
        const std::chrono::milliseconds keepalive(options.keepalive_ms);
        const std::chrono::milliseconds link_timeout(options.link_timeout_ms);
        Clock::time_point next_ping = Clock::now() + keepalive;
        bool lost = false;
        for (;;) {
            // Without keep-alive poll gets -1 and sleeps until data arrives or the socket is shut
            // down.
            int wait_ms = -1;
            if (options.keepalive_ms > 0)
                wait_ms = MillisecondsUntil(next_ping);
            // asked_since is set only after a ping, so wait_ms is no longer -1 here and min cannot
            // pick it by mistake.
            if (options.link_timeout_ms > 0 && asked_since)
                wait_ms = std::min(wait_ms, MillisecondsUntil(*asked_since + link_timeout));
            pollfd waiter{fd, POLLIN, 0};
            const int ready = poll(&waiter, 1, wait_ms);
            if (ready < 0 && errno != EINTR) {
                lost = true;
                break;
            }
            if (ready > 0) {
                const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
                if (n <= 0) {
                    if (n < 0 && errno == EINTR)
                        continue;
                    lost = true;
                    break;
                }
                // Bytes of any kind prove that the peer lives, not only the answer to a ping.
                asked_since.reset();
                reader.Append(buffer, static_cast<size_t>(n));
                SimMessage message;
                SimMessageReader::Result result;
                // One recv may bring several messages or part of one. The loop takes out the whole
                // ones, and the reader keeps the rest for the next round.
                while ((result = reader.Next(&message)) == SimMessageReader::Result::Message)
                    Deliver(message);
                if (result == SimMessageReader::Result::Broken) {
                    lost = true;
                    break;
                }
                std::lock_guard<std::mutex> lock(mutex);
                // A handler may have called Close, which then did not wait for this thread.
                // Leaving here keeps lost false.
                if (closing)
                    break;
            }
            // An answer that came while this thread was away is read before anything is judged.
            if (options.link_timeout_ms > 0 && asked_since && Clock::now() - *asked_since >= link_timeout &&
                !Readable()) {
                lost = true;
                break;
            }
            if (options.keepalive_ms > 0 && Clock::now() >= next_ping) {
                // Counted from now, not from the missed time, so a long handler is not followed by
                // a burst of overdue pings.
                next_ping = Clock::now() + keepalive;
                SimMessage ping;
                ping.command = NY_SIM_PING;
                ping.sequence = next_sequence++;
                SendAll(EncodeSimMessage(ping)); // the answer is unmatched: it only proves life
                // Later pings do not move this start. With a keep-alive of 1000 ms and a link
                // timeout of 3000 ms, a silent peer is pinged at 1000, 2000 and 3000 and counts as
                // lost at about 4000.
                if (!asked_since)
                    asked_since = Clock::now();
            }
        }
        LostHandler handler;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Waiting requests watch this flag, so they wake and fail now instead of sitting out
            // their timeouts. The lost handler is called after the lock is released, so it may use
            // the link.
            open = false;
            answered.notify_all();
            if (lost && !closing)
                handler = on_lost;
        }
        if (handler)
            handler();
    }
};

std::unique_ptr<SimLink> SimLink::Open(const LoopbackEndpoint& endpoint, const Options& options)
{
    const int fd = ConnectLoopbackSocket(endpoint, options.connect_timeout_ms);
    if (fd < 0)
        return nullptr;
    auto state = std::make_shared<State>();
    state->fd = fd;
    state->endpoint = endpoint;
    state->options = options;

    // The server greets first; a peer that does not is not ours.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(options.connect_timeout_ms);
    // The deadline was taken after the connect, so the greeting gets the full connect_timeout_ms
    // again.
    SimMessage hello;
    for (;;) {
        const SimMessageReader::Result result = state->reader.Next(&hello);
        if (result == SimMessageReader::Result::Message && hello.command == NY_SIM_HELLO)
            break;
        pollfd waiter{fd, POLLIN, 0};
        char buffer[4096];
        ssize_t n = -1;
        // n stays -1 when the time is up, the stream is broken or the first message is not the
        // greeting, and Open then gives up. Bytes read beyond the greeting stay in state->reader,
        // which Run goes on using.
        if (result == SimMessageReader::Result::NeedMore && poll(&waiter, 1, MillisecondsUntil(deadline)) == 1)
            n = recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0)
            return nullptr; // the state closes the descriptor
        state->reader.Append(buffer, static_cast<size_t>(n));
    }
    state->nonce = SimFields::Parse(hello.body).Text("nonce");
    // The thread holds its own reference to the state, so a handler may destroy the SimLink while
    // Run is still on the stack.
    state->thread = std::thread([state] { state->Run(); });
    return std::unique_ptr<SimLink>(new SimLink(state));
}

SimLink::SimLink(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

SimLink::~SimLink()
{
    Close();
}

const std::string& SimLink::Nonce() const
{
    return m_state->nonce;
}

const LoopbackEndpoint& SimLink::Endpoint() const
{
    return m_state->endpoint;
}

// A handler that is already running is a copy and is not affected. When the reader has ended
// before this call, on_lost is not called afterwards; IsOpen tells that case.
void SimLink::SetHandlers(EventHandler on_event, LostHandler on_lost)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->on_event = std::move(on_event);
    m_state->on_lost = std::move(on_lost);
}

// True means only that an answer came; its status is for the caller to check.
bool SimLink::Request(uint16_t command, const std::string& body, SimMessage* answer, int timeout_ms)
{
    SimMessage request;
    request.command = command;
    request.kind = NY_SIM_REQUEST;
    request.sequence = m_state->next_sequence++;
    request.body = body;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (!m_state->open || m_state->closing)
            return false;
        // Registered before sending, since the answer may arrive before SendAll returns.
        m_state->pending[request.sequence] = answer;
    }
    bool answered = false;
    if (m_state->SendAll(EncodeSimMessage(request))) {
        std::unique_lock<std::mutex> lock(m_state->mutex);
        // After a Close it is Run, woken by the shutdown, that clears open and so ends this wait.
        m_state->answered.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                   [&] { return m_state->done.count(request.sequence) != 0 || !m_state->open; });
        // The entry decides, not the result of the wait, so an answer that came just before the
        // link was lost still counts.
        answered = m_state->done.erase(request.sequence) != 0;
    }
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // After a timeout this keeps a late answer from being written into an object the caller may
    // have destroyed.
    m_state->pending.erase(request.sequence);
    m_state->done.erase(request.sequence);
    return answered;
}

bool SimLink::SendEvent(uint16_t command, const std::string& body)
{
    SimMessage event;
    event.command = command;
    event.kind = NY_SIM_EVENT;
    event.body = body;
    // The sequence stays 0, which fits a message that expects no answer.
    return IsOpen() && m_state->SendAll(EncodeSimMessage(event));
}

bool SimLink::IsOpen() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->open && !m_state->closing;
}

void SimLink::Close()
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        // A second call returns at once, even while the first is still joining the reader.
        if (m_state->closing)
            return;
        m_state->closing = true;
        m_state->on_event = nullptr;
        m_state->answered.notify_all();
    }
    // Wakes the reader from poll or recv. Closing the descriptor here instead could let its number
    // be reused while the reader still uses it.
    shutdown(m_state->fd, SHUT_RDWR);
    // A thread cannot join itself, so in a handler it is detached and finishes on its own
    // reference to the state.
    if (m_state->thread.get_id() == std::this_thread::get_id()) {
        m_state->thread.detach(); // the reader ends when the running handler returns
    } else if (m_state->thread.joinable()) {
        m_state->thread.join();
    }
    // The descriptor is closed with the state, once the reader is surely done with it.
}
