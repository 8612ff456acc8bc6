/*
 * Sends one UDP request to the configured search responder and turns the matching answer into a
 * search result or a success flag. Search and SetNetwork both build a message with a fresh
 * sequence number and pass it to Exchange, which opens a socket for that one exchange and waits
 * until a fixed deadline. They differ on silence: Search takes it as an empty network and
 * succeeds, SetNetwork takes it as failure.
 */
#include "LanSearchClient.h"

#include "NetSdkContext.h"
#include "NetSdkModule.h"
#include "SimFields.h"
#include "SimMessage.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// More than a UDP datagram can hold, so recv never cuts one short.
constexpr size_t kMaxDatagram_bytes = 65536;

class UdpSocket
{
public:
    UdpSocket()
        : m_fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
    }
    ~UdpSocket()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

// Takes dotted IPv4 text only, as inet_pton resolves no names. The caller passes a zeroed address,
// since the padding is not set here.
bool ToAddress(const LoopbackEndpoint& endpoint, sockaddr_in* address)
{
    address->sin_family = AF_INET;
    address->sin_port = htons(static_cast<uint16_t>(endpoint.port));
    return inet_pton(AF_INET, endpoint.host.c_str(), &address->sin_addr) == 1;
}

// Sends one request and waits for its answer; false on time-out or a broken answer.
bool Exchange(const SimMessage& request, int timeout_ms, SimMessage* answer)
{
    sockaddr_in target{};
    UdpSocket socket_;
    if (socket_.Fd() < 0 || !ToAddress(NetSdkContext::Instance().LanSearch(), &target))
        return false;
    const std::string bytes = EncodeSimMessage(request);
    if (sendto(socket_.Fd(), bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof(target)) < 0)
        return false;
    // Fixed once for the whole exchange, so that stray datagrams cannot prolong it: with 500 ms
    // given and a stray after 200 ms, the next poll waits about 300 ms.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string datagram(kMaxDatagram_bytes, '\0');
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd waiter{socket_.Fd(), POLLIN, 0};
        if (left <= 0 || poll(&waiter, 1, static_cast<int>(left)) != 1)
            return false;
        const ssize_t received = recv(socket_.Fd(), datagram.data(), datagram.size(), 0);
        if (received <= 0)
            continue;
        // A new reader for each datagram, so that a broken one leaves no bytes in front of the
        // next. Whatever does not decode, is no answer or carries another sequence number is
        // dropped, and the wait goes on.
        SimMessageReader reader;
        reader.Append(datagram.data(), static_cast<size_t>(received));
        if (reader.Next(answer) == SimMessageReader::Result::Message && answer->kind == NY_SIM_ANSWER &&
            answer->sequence == request.sequence)
            return true;
    }
}

uint32_t NextSequence()
{
    // Atomic, so that searches on several threads draw different numbers.
    static std::atomic<uint32_t> sequence{1};
    return sequence++;
}

} // namespace

namespace LanSearchClient {

bool Search(char* buffer, int length, int* returned, int timeout_ms, const std::string& local_address)
{
    std::string loopback;
    if (!buffer || !returned || length < 0 ||
        (!local_address.empty() && !ToLoopbackAddress(local_address, &loopback))) {
        SetLastNetSdkError(NETSDK_ERR_CONNECT);
        return false;
    }
    SimMessage request;
    request.command = NY_SIM_LAN_SEARCH;
    request.sequence = NextSequence();
    SimMessage answer;
    *returned = 0;
    // Silence is an answer too: no device on the network.
    if (!Exchange(request, timeout_ms, &answer) || answer.status != NY_SIM_OK)
        return true;
    // Only whole items are handed over. With 312-byte items, a 1000-byte buffer and an answer of
    // five items (1560 bytes), 1000 / 312 gives 3 items, so 936 bytes are copied and reported.
    const size_t whole_items = std::min(answer.body.size(), static_cast<size_t>(length)) / NETSDK_SEARCH_ITEM_BYTES;
    const size_t bytes = whole_items * NETSDK_SEARCH_ITEM_BYTES;
    std::memcpy(buffer, answer.body.data(), bytes);
    *returned = static_cast<int>(bytes);
    return true;
}

bool SetNetwork(const std::string& record, int timeout_ms)
{
    SimMessage request;
    request.command = NY_SIM_LAN_SET_NETWORK;
    request.sequence = NextSequence();
    request.body = SimFields().SetData("data", record).Format();
    SimMessage answer;
    // A time-out that is not positive means the default wait here, whereas Search uses its
    // time-out as given.
    return Exchange(request, timeout_ms > 0 ? timeout_ms : NetSdkContext::kDefaultWait_ms, &answer) &&
           answer.status == NY_SIM_OK;
}

} // namespace LanSearchClient
